// A stand-in for a screen-saver host in the saver tests: makes windows on
// the display, as xscreensaver and a settings preview do, and resizes and
// destroys them when told. Reads one command a line on standard input and
// answers each with one line on standard output:
//
//   make NAME PARENT WxH+X+Y COLOUR [unmapped | inputonly]  -> the new window's id (0x...)
//       PARENT: "root" (an override-redirect window, as a saver host's own)
//       or an earlier NAME; COLOUR: rrggbb, or "none" for no background,
//       so a part nobody paints keeps what was there; mapped unless told;
//       "inputonly": a window of the InputOnly class, which shows nothing
//   resize NAME WxH                   -> ok
//   destroy NAME                      -> ok
//
// Any failure prints "error: ..." and ends with status 1; end of input ends
// with 0.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

int Fail(const std::string& why) {
  std::cout << "error: " << why << std::endl;
  return 1;
}

}  // namespace

int main() {
  // A server that has just come up may still refuse a first client: a few
  // tries over 3 s.
  Display* display = nullptr;
  for (int attempt = 0; attempt < 30 && display == nullptr; ++attempt) {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) usleep(100'000);
  }
  if (display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    return Fail(std::string("cannot open the display ") + (name != nullptr ? name : "(DISPLAY not set)"));
  }
  std::map<std::string, Window> windows;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, name;
    words >> command >> name;
    if (command == "make") {
      std::string parent_name, geometry, colour, state;
      words >> parent_name >> geometry >> colour >> state;
      int x = 0, y = 0;
      unsigned width = 0, height = 0;
      if (std::sscanf(geometry.c_str(), "%ux%u+%d+%d", &width, &height, &x, &y) != 4) {
        return Fail("bad geometry " + geometry);
      }
      const bool top_level = parent_name == "root";
      if (!top_level && windows.count(parent_name) == 0) return Fail("no window " + parent_name);
      const Window parent = top_level ? DefaultRootWindow(display) : windows[parent_name];
      XSetWindowAttributes attributes{};
      unsigned long mask = CWOverrideRedirect;
      attributes.override_redirect = top_level ? True : False;
      const bool input_only = state == "inputonly";
      if (input_only) {
        // An InputOnly window takes no background and no depth.
      } else if (colour == "none") {
        attributes.background_pixmap = 0;  // None: nothing is painted by the server
        mask |= CWBackPixmap;
      } else {
        attributes.background_pixel = std::strtoul(colour.c_str(), nullptr, 16);
        mask |= CWBackPixel;
      }
      const Window window = XCreateWindow(display, parent, x, y, width, height, 0, input_only ? 0 : CopyFromParent,
                                          input_only ? InputOnly : InputOutput, CopyFromParent, mask, &attributes);
      if (state != "unmapped") XMapWindow(display, window);
      XSync(display, False);
      windows[name] = window;
      std::cout << "0x" << std::hex << window << std::dec << std::endl;
    } else if (command == "resize") {
      unsigned width = 0, height = 0;
      std::string size;
      words >> size;
      if (windows.count(name) == 0 || std::sscanf(size.c_str(), "%ux%u", &width, &height) != 2) {
        return Fail("bad resize: " + line);
      }
      XResizeWindow(display, windows[name], width, height);
      XSync(display, False);
      std::cout << "ok" << std::endl;
    } else if (command == "destroy") {
      if (windows.count(name) == 0) return Fail("no window " + name);
      XDestroyWindow(display, windows[name]);
      XSync(display, False);
      windows.erase(name);
      std::cout << "ok" << std::endl;
    } else if (!command.empty()) {
      return Fail("unknown command: " + line);
    }
  }
  XCloseDisplay(display);
  return 0;
}
