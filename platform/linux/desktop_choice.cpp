// Which window system a desktop window runs on: X11 wherever DISPLAY
// answers (the window keeps its tool-window type and taskbar hints there,
// which Wayland's core protocols cannot express), else the Wayland
// compositor at WAYLAND_DISPLAY. No setting of its own.

#include <cstdlib>
#include <string>

#include "platform/kit/desktop_backend.h"
#include "platform/kit/startup_failure.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/x11/x11_backend.h"

namespace {

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

int RunInDesktopWindow(Form& form, const char* program_name) {
  std::string why;
  if (Set("DISPLAY")) {
    const int status = RunX11DesktopWindow(form, program_name, why);
    if (status != kNoXDisplay) return status;
  }
  if (Set("WAYLAND_DISPLAY")) {
    std::string wayland_why;
    const int status = RunWaylandDesktopWindow(form, program_name, wayland_why);
    if (status != kNoCompositor) return status;
    why = why.empty() ? wayland_why : why + "; " + wayland_why;
  }
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return ReportStartupFailure(program_name, StartupFailure::NoDisplay, why);
}
