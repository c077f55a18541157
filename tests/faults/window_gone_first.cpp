// A test-only preload library that destroys a window just before a program
// selects its events (XSelectInput), as a saver's host may end its window
// between the saver's look at it and that selection: no DestroyNotify can
// reach the program then, only the BadWindow of its own request.
//
//   LD_PRELOAD=libwindow_gone_first.so velorin-saver --window-id 0x...
//
// Logs "window_gone_first: destroyed 0x..." on stderr.

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>

extern "C" int XSelectInput(Display* display, Window window, long events) {
  using Call = int (*)(Display*, Window, long);
  static const auto real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "XSelectInput"));
  XDestroyWindow(display, window);
  XSync(display, False);
  std::fprintf(stderr, "window_gone_first: destroyed 0x%lx\n", window);
  return real(display, window, events);
}
