#pragma once

#include "platform/form/form.h"

// The entry point of a desktop backend (linux/ choosing x11/ or wayland/ on
// Linux, win32/ on Windows; the build links one): runs `form` in a real desktop window until the
// window is closed or unloads, and returns the program's exit status. When no desktop can be reached it prints one line,
// "<program>: cannot open a display: <why>", on stderr and returns 1.
int RunInDesktopWindow(Form& form, const char* program_name);
