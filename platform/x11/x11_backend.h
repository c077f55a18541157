#pragma once

#include <string>

#include "platform/form/form.h"
#include "platform/kit/saver_backend.h"
#include "platform/linux/saver_options.h"

// The X11 port's entry points. Each returns the program's exit status, or
// kNoXDisplay, having printed nothing, when no X server answers at DISPLAY
// (`why` says so in the user's terms), so that another window system may be
// tried.
inline constexpr int kNoXDisplay = -1;

// `form` in a desktop window: title, class, icon, type and states from its
// property table, maximized or full screen as it asks; ends when the window
// is closed, the form unloads, or on SIGTERM or SIGINT (status 0).
int RunX11DesktopWindow(Form& form, const char* program_name, std::string& why);

// The saver in the window the options name (or one of its own).
int RunX11Saver(MakeForm make_form, const char* program_name, const SaverOptions& options, std::string& why);
