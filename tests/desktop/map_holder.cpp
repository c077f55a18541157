// A test-only stand-in for a window manager that takes the map requests of
// every top-level window and does not grant them, so a program's window is
// never shown. Reading "grant" on standard input maps every window held so
// far and every later one; end of input ends it.
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "map_holder: no display\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
  XSync(display, False);
  std::vector<Window> held;
  bool granting = false;
  std::string line;
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapRequest) {
        if (granting) {
          XMapWindow(display, event.xmaprequest.window);
        } else {
          held.push_back(event.xmaprequest.window);
        }
      } else if (event.type == ConfigureRequest) {
        // Sizes and places are granted as asked; only mapping is withheld.
        const XConfigureRequestEvent& request = event.xconfigurerequest;
        XWindowChanges changes{request.x, request.y, request.width, request.height, request.border_width,
                               request.above, request.detail};
        XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
      }
    }
    XFlush(display);
    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) return 1;
    if ((watched[1].revents & (POLLIN | POLLHUP)) != 0) {
      char c;
      if (read(STDIN_FILENO, &c, 1) != 1) return 0;
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line == "grant") {
        granting = true;
        for (const Window window : held) XMapWindow(display, window);
        held.clear();
        std::printf("granted\n");
        std::fflush(stdout);
      }
      line.clear();
    }
  }
}
