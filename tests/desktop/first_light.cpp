// How soon a program's window shows its first picture, seen from outside:
// watches for the top-level window of run PID (its _NET_WM_PID) to become
// viewable, then reads its client area off the screen every 10 ms until it
// is a picture of a few lit points on black (stars, discs). Prints
//
//   shown <ms from the start to viewable> first <ms from viewable to the picture> uncovered <samples> other <samples>
//
// where "uncovered" counts the samples before the picture with 1 % of the
// area or more in BEHIND, the colour of what lies behind the window (the
// root's), showing through, and "other" those that were neither that nor
// the picture (a program's own first paint in its background colour).
// The first such sample of each kind is described on stderr. Exits 1,
// saying why on stderr, when no window or no picture came within SECONDS.
//
//   first_light PID SECONDS BEHIND    (BEHIND as RRGGBB; DISPLAY names the X server)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long WindowPid(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                         &format, &count, &left, &data) == Success &&
      data != nullptr && format == 32 && count == 1) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data != nullptr) XFree(data);
  return pid;
}

// The window of `pid` under `parent`, up to three levels down (a window
// manager's frame, and a compositor's or a decoration's window between).
Window Find(Display* display, Window parent, long pid, int depth) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    if (WindowPid(display, children[i]) == pid) found = children[i];
  }
  for (unsigned i = 0; i < count && found == 0 && depth > 1; ++i) found = Find(display, children[i], pid, depth - 1);
  if (children != nullptr) XFree(children);
  return found;
}

double Ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: first_light PID SECONDS BEHIND\n");
    return 2;
  }
  const long pid = std::atol(argv[1]);
  const unsigned long behind = std::strtoul(argv[3], nullptr, 16) & 0xFFFFFF;
  const auto limit = std::chrono::duration<double>(std::atof(argv[2]));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first_light: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // a window may go between two questions
  const Window root = DefaultRootWindow(display);
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  const auto start = Clock::now();
  Window window = 0;
  Clock::time_point shown;
  while (true) {
    if (Clock::now() - start > limit) {
      std::fprintf(stderr, "first_light: no viewable window of run %ld\n", pid);
      return 1;
    }
    if (window == 0) window = Find(display, root, pid, 3);
    XWindowAttributes attributes{};
    if (window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable) {
      shown = Clock::now();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  int uncovered = 0, other = 0;
  // Where the window is, asked before and after each sample: one taken
  // while a window manager moves or resizes the window is left out, since
  // part of it may lie beside the window.
  const auto place = [&](XWindowAttributes& attributes, int& x, int& y) {
    Window child = 0;
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
  };
  while (Clock::now() - start <= limit) {
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    if (place(attributes, x, y)) {
      const int left = std::max(0, x), top = std::max(0, y);
      const int right = std::min(screen_width, x + attributes.width);
      const int bottom = std::min(screen_height, y + attributes.height);
      if (right > left && bottom > top) {
        if (XImage* image = XGetImage(display, root, left, top, static_cast<unsigned>(right - left),
                                      static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap)) {
          long lit = 0, behind_seen = 0;
          int lit_left = image->width, lit_top = image->height, lit_right = -1, lit_bottom = -1;
          unsigned long colour = 0;
          for (int row = 0; row < image->height; ++row) {
            for (int column = 0; column < image->width; ++column) {
              const unsigned long pixel = XGetPixel(image, column, row) & 0xFFFFFF;
              if (pixel == 0) continue;
              ++lit;
              if (pixel == behind) ++behind_seen;
              colour = pixel;
              lit_left = std::min(lit_left, column);
              lit_right = std::max(lit_right, column);
              lit_top = std::min(lit_top, row);
              lit_bottom = std::max(lit_bottom, row);
            }
          }
          const long area = static_cast<long>(image->width) * image->height;
          XDestroyImage(image);
          XWindowAttributes after{};
          int after_x = 0, after_y = 0;
          if (!place(after, after_x, after_y) || after_x != x || after_y != y || after.width != attributes.width ||
              after.height != attributes.height) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
          }
          // A few lit points on black: at least 5, at most 1 % of the area.
          if (lit >= 5 && lit * 100 <= area) {
            std::printf("shown %.0f first %.0f uncovered %d other %d\n", Ms(shown - start), Ms(Clock::now() - shown),
                        uncovered, other);
            return 0;
          }
          if (lit * 100 > area) {
            // What showed, for the log: how much, where in the window, one colour of it.
            const bool through = behind_seen * 100 >= area;
            if ((through ? uncovered++ : other++) == 0) {
              std::fprintf(stderr, "first_light: %s %.0f ms after it appeared: %ld of %ld pixels not black (%ld of the colour behind), in %dx%d+%d+%d, #%06lx\n",
                           through ? "uncovered" : "other", Ms(Clock::now() - shown), lit, area, behind_seen,
                           lit_right - lit_left + 1, lit_bottom - lit_top + 1, lit_left, lit_top, colour);
            }
          }
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::fprintf(stderr, "first_light: no picture in the window of run %ld (%d samples not black)\n", pid, uncovered);
  return 1;
}
