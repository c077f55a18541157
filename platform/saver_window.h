#pragma once

#include "platform/form.h"

// Runs `form` as a screen saver until the host ends it, and returns the
// program's exit status; each saver backend (xsaver/ on Linux) provides it.
// The command line names the window the host gives the saver, in the host's
// own conventions; with none named, the saver opens a window of its own to
// be tried out in. Status 0: the host told it to end. 1: the display or the
// window went away, or the named window is none (one line on stderr).
// 2: a command line it does not understand (the usage on stderr).
int RunInSaverWindow(Form& form, const char* program_name, int argc, char** argv);
