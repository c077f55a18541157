#pragma once

#include "platform/form/form.h"

// A form in a desktop window through SDL2, kept for Wayland compositors
// until the native Wayland port serves them; X11 has its own port.
int RunSdlDesktopWindow(Form& form, const char* program_name);
