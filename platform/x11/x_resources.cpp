/*
 * Scans the resource text line by line and takes the DPI from the first line that starts with the
 * key.
 */
#include "platform/x11/x_resources.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>
#include <string_view>

double XftDpiFromResources(const char* resources) {
  if (resources == nullptr) return 0.0;
  const std::string_view text(resources);
  constexpr std::string_view kKey = "Xft.dpi:";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    // A last line without a newline still counts; stepping past it then ends the loop.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // atof skips the blanks after the colon, so a tab and 96 give 96.0; a value that is no number
    // gives 0.
    if (line.substr(0, kKey.size()) == kKey) return std::atof(std::string(line.substr(kKey.size())).c_str());
    at = end + 1;
  }
  return 0.0;
}

double XftDpi(Display* display) { return display != nullptr ? XftDpiFromResources(XResourceManagerString(display)) : 0.0; }
