// A test-only client that splits the screen into monitors with RandR 1.5
// (as `xrandr --setmonitor` does) and holds them: an X server without real
// outputs (Xvfb) drops the monitors a client made when that client goes.
// Prints "ready" once they are set; end of standard input ends it.
//
//   monitor_holder WIDTHxHEIGHT+X+Y[*] ...   (* marks the primary monitor)

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: monitor_holder WIDTHxHEIGHT+X+Y[*] ...\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "monitor_holder: no display\n");
    return 1;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base) || !XRRQueryVersion(display, &major, &minor) ||
      (major == 1 && minor < 5)) {
    std::fprintf(stderr, "monitor_holder: the server has no RandR 1.5\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  for (int i = 1; i < argc; ++i) {
    int width = 0, height = 0, x = 0, y = 0;
    char mark = 0;
    if (std::sscanf(argv[i], "%dx%d+%d+%d%c", &width, &height, &x, &y, &mark) < 4 || width <= 0 || height <= 0) {
      std::fprintf(stderr, "monitor_holder: '%s' is no WIDTHxHEIGHT+X+Y\n", argv[i]);
      return 2;
    }
    const std::string name = "test-" + std::to_string(i);
    XRRMonitorInfo monitor{};
    monitor.name = XInternAtom(display, name.c_str(), False);
    monitor.primary = mark == '*';
    monitor.automatic = False;
    monitor.noutput = 0;
    monitor.x = x;
    monitor.y = y;
    monitor.width = width;
    monitor.height = height;
    // About 96 DPI.
    monitor.mwidth = width * 254 / 960;
    monitor.mheight = height * 254 / 960;
    XRRSetMonitor(display, root, &monitor);
  }
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  char byte = 0;
  while (read(0, &byte, 1) > 0) {
  }
  XCloseDisplay(display);
  return 0;
}
