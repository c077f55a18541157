#pragma once

#include <memory>

#include "platform/form/form.h"

// Makes one more of the program's forms: a host with several monitors may
// want one window, and so one form, on each.
using MakeForm = std::unique_ptr<Form> (*)();

// The entry point of the screen savers (on Linux, linux/ picks the X11 or
// the Wayland port; on Windows, win32/; the build links one): runs the
// program's form as a screen saver until the host ends it, and returns the
// program's exit status. The command line says, in the host's own
// conventions, which window to draw into or what else to do. `title` is the
// name the user knows the saver by ("Velorin"), for what it tells the user.
// When it ends and with which status is the runner's policy
// (kit/run_policy.cpp); besides, on Linux, 1 when the named window is none
// (one line on stderr) and 2 for a command line it does not understand (the
// usage on stderr).
int RunInSaverWindow(MakeForm make_form, const char* program_name, const char* title, int argc, char** argv);
