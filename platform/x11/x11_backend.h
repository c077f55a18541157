#pragma once

#include <string>

#include "platform/form/form.h"
#include "platform/kit/saver_backend.h"

// The X11 port's entry points. Each returns the program's exit status, or
// kNoXDisplay, having printed nothing, when no X server answers at DISPLAY
// (`why` says so in the user's terms), so that another window system may be
// tried.
inline constexpr int kNoXDisplay = -1;

// `form` in a desktop window: title, class, icon, type and states from its
// property table, maximized or full screen as it asks; the runner's desktop
// policy says when it ends (kit/run_policy.cpp).
int RunX11DesktopWindow(Form& form, const char* program_name, std::string& why);

// Where an X screen saver draws: a window of its own; the window a host
// names in XSCREENSAVER_WINDOW, else the root window; or a window by its id.
struct XSaverTarget {
  enum class Kind { OwnWindow, Root, WindowId };
  Kind kind = Kind::OwnWindow;
  unsigned long window_id = 0;  // with Kind::WindowId
};

// The saver in the window `target` names: a window of its own is a saver
// showing itself, the others a host's window, each ending as the runner's
// policy for it says (kit/run_policy.cpp).
int RunX11Saver(MakeForm make_form, const char* program_name, const XSaverTarget& target, std::string& why);
