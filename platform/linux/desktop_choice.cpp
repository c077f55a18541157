// Which window system a desktop window runs on: X11 wherever DISPLAY
// answers (the window keeps its tool-window type and taskbar hints there,
// which Wayland's core protocols cannot express), else the Wayland
// compositor at WAYLAND_DISPLAY. No setting of its own.

#include <string>

#include "platform/kit/desktop_backend.h"
#include "platform/kit/startup_failure.h"
#include "platform/linux/display_variables.h"
#include "platform/linux/process_start.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/x11/x11_backend.h"

int RunInDesktopWindow(Form& form, const char* program_name) {
  // Before any descriptor or thread exists: see StartProcess.
  if (const auto status = StartProcess(program_name)) return *status;
  std::string why;
  if (HasValue("DISPLAY")) {
    const int status = RunX11DesktopWindow(form, program_name, why);
    if (status != kNoXDisplay) return status;
  }
  if (HasValue("WAYLAND_DISPLAY")) {
    std::string wayland_why;
    const int status = RunWaylandDesktopWindow(form, program_name, wayland_why);
    if (status != kNoCompositor) return status;
    why = why.empty() ? wayland_why : why + "; " + wayland_why;
  }
  if (!HasValue("DISPLAY") && !HasValue("WAYLAND_DISPLAY")) why = kNoDisplayVariables;
  return ReportStartupFailure(program_name, StartupFailure::NoDisplay, why);
}
