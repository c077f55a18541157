#pragma once

#include <string>

#include "platform/form/form.h"
#include "platform/kit/saver_backend.h"

// The native Wayland backend: the desktop windows as xdg-shell toplevels
// (decorated through libdecor) and the screen savers as layer-shell surfaces,
// both shown from shared-memory buffers with damage. Neither prints anything
// when no compositor answers; the caller then tries elsewhere or reports.
constexpr int kNoCompositor = -1;

// Runs `form` in a Wayland toplevel; returns the exit status, or
// kNoCompositor without printing anything when no compositor answers at
// WAYLAND_DISPLAY, with `why` saying so in the user's terms.
int RunWaylandDesktopWindow(Form& form, const char* program_name, std::string& why);

// Runs the saver: one layer-shell surface and one form per output, above
// everything, until the runner ends it as a saver showing itself
// (run_policy.cpp): a key, a button, the wheel, the pointer moved more than
// a few pixels, the keyboard taken elsewhere, every surface closed by the
// compositor, or SIGTERM, SIGINT or SIGHUP (status 0). A compositor without
// layer shell: one line on stderr, status 1. No compositor: kNoCompositor,
// as for the desktop window.
int RunWaylandSaver(MakeForm make_form, const char* program_name, std::string& why);
