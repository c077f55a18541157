// The screen savers' command line and the window system they draw on: the
// X11 port for every X host (xscreensaver, MATE's saver, a preview); the
// Wayland port's layer-shell surfaces with --wayland, or with no option
// wherever a Wayland compositor answers (X11 then only where none does).

#include <cstdio>
#include <string>

#include "platform/kit/saver_backend.h"
#include "platform/kit/startup_failure.h"
#include "platform/linux/display_variables.h"
#include "platform/linux/process_start.h"
#include "platform/linux/saver_options.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/x11/x11_backend.h"

int RunInSaverWindow(MakeForm make_form, const char* program_name, const char* title, int argc, char** argv) {
  // Before any descriptor or thread exists: see StartProcess.
  if (const auto status = StartProcess(program_name)) return *status;
  const SaverOptions options = ParseSaverOptions(argc, argv);
  if (options.outcome == SaverOptions::Outcome::Help) {
    std::fputs(SaverUsage(program_name, title).c_str(), stdout);
    return 0;
  }
  if (options.outcome == SaverOptions::Outcome::Bad) {
    std::fprintf(stderr, "%s: %s\n%s", program_name, options.error.c_str(), SaverUsage(program_name, title).c_str());
    return 2;
  }
  std::string why;
  const bool own_window = !options.wayland && options.target.kind == XSaverTarget::Kind::OwnWindow;
  // A window of its own goes to the compositor first, as the desktop
  // windows do: a Wayland session sets DISPLAY for Xwayland too, where the
  // compositor would scale the saver's pixels. --root and --window-id name
  // X windows and stay on X11.
  if (options.wayland || (own_window && HasValue("WAYLAND_DISPLAY"))) {
    const int status = RunWaylandSaver(make_form, program_name, why);
    if (status != kNoCompositor) return status;
  }
  if (!options.wayland) {
    std::string x_why;
    const int status = RunX11Saver(make_form, program_name, options.target, x_why);
    if (status != kNoXDisplay) return status;
    why = why.empty() ? x_why : why + "; " + x_why;
  }
  // A window of its own may be on either window system; the others need X.
  if (own_window && !HasValue("DISPLAY") && !HasValue("WAYLAND_DISPLAY")) why = kNoDisplayVariables;
  return ReportStartupFailure(program_name, StartupFailure::NoDisplay, why);
}
