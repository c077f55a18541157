// The entry points of the desktop and saver backends answered by the Wayland
// backend alone, so the window tests run the programs' own main() on it
// whatever the build's desktop backend is. A saver takes --wayland and no
// other option.

#include <cstring>
#include <string>

#include "platform/kit/desktop_backend.h"
#include "platform/kit/saver_backend.h"
#include "platform/kit/startup_failure.h"
#include "platform/wayland/wayland_backend.h"

int RunInDesktopWindow(Form& form, const char* program_name) {
  std::string why;
  const int status = RunWaylandDesktopWindow(form, program_name, why);
  if (status == kNoCompositor) return ReportStartupFailure(program_name, StartupFailure::NoDisplay, why);
  return status;
}

int RunInSaverWindow(MakeForm make_form, const char* program_name, const char* /*title*/, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--wayland") != 0) {
      std::fprintf(stderr, "usage: %s [--wayland]\n", program_name);
      return 2;
    }
  }
  std::string why;
  const int status = RunWaylandSaver(make_form, program_name, why);
  if (status == kNoCompositor) return ReportStartupFailure(program_name, StartupFailure::NoDisplay, why);
  return status;
}
