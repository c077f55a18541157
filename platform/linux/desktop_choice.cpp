// Which window system a desktop window runs on: the Wayland compositor at
// WAYLAND_DISPLAY wherever one answers, else X11 at DISPLAY. No setting of
// its own: a user who wants X11 in a Wayland session unsets WAYLAND_DISPLAY.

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
  // Wayland first: every Wayland session also sets DISPLAY for Xwayland,
  // where the compositor scales the window (blurred at a fractional scale)
  // and composes it at a higher cost. GTK 4, Qt 6 and SDL 3 choose the same.
  if (HasValue("WAYLAND_DISPLAY")) {
    const int status = RunWaylandDesktopWindow(form, program_name, why);
    if (status != kNoCompositor) return status;
  }
  if (HasValue("DISPLAY")) {
    std::string x_why;
    const int status = RunX11DesktopWindow(form, program_name, x_why);
    if (status != kNoXDisplay) return status;
    why = why.empty() ? x_why : why + "; " + x_why;
  }
  if (!HasValue("DISPLAY") && !HasValue("WAYLAND_DISPLAY")) why = kNoDisplayVariables;
  return ReportStartupFailure(program_name, StartupFailure::NoDisplay, why);
}
