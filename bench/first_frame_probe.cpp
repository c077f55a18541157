// Start-up time as a user sees it: starts a program and watches the middle
// of the screen until its first frame shows there: for Velorin the first
// star, for Plenwick the first disc (a colour that is neither black nor the
// window's grey background). Prints the milliseconds from exec to then.
//
//   first_frame_probe PROGRAM [ARGS...]     (DISPLAY names a black-rooted X server)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

bool IsFramePixel(unsigned long pixel) {
  const unsigned long rgb = pixel & 0xFFFFFF;
  return rgb != 0x000000 && rgb != 0xC0C0C0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: first_frame_probe PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first_frame_probe: cannot open the display\n");
    return 2;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  const int side = 512;
  const int left = (width - side) / 2, top = (height - side) / 2;

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  long elapsed_ms = -1;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    XImage* image = XGetImage(display, RootWindow(display, screen), left, top, side, side, AllPlanes, ZPixmap);
    bool seen = false;
    for (int y = 0; image != nullptr && y < side && !seen; ++y)
      for (int x = 0; x < side && !seen; ++x) seen = IsFramePixel(XGetPixel(image, x, y));
    if (image != nullptr) XDestroyImage(image);
    if (seen) {
      elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  if (elapsed_ms < 0) {
    std::fprintf(stderr, "first_frame_probe: no frame within 10 s\n");
    return 1;
  }
  std::printf("%ld\n", elapsed_ms);
  return 0;
}
