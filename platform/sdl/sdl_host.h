#pragma once

#include "platform/form.h"

// Runs `form` in a real desktop window through SDL2 until the window is
// closed or unloads; returns the program's exit status. When no desktop can
// be reached it prints one line, "<program>: cannot open a display: <why>",
// on stderr and returns 1.
int RunInSdlWindow(Form& form, const char* program_name);
