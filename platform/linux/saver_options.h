#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/window_id.h"
#include "platform/x11/x11_backend.h"

// The command line of an X screen saver, as xscreensaver and the savers of
// MATE and Xfce give it: `--window-id ID` draws into that window; `--root`
// into the window named by XSCREENSAVER_WINDOW, else the root window; no
// option opens a window of the saver's own (where only a Wayland compositor
// answers, the saver covers its outputs instead); `--wayland` covers every
// output of the Wayland compositor at WAYLAND_DISPLAY. Every option has a one- and a
// two-dash form (xscreensaver 6.05 moved from `-root` to `--root`), and
// `--window-id` takes its value after a space or an `=`. A window id given
// beside `--root` wins.
struct SaverOptions {
  enum class Outcome { Run, Help, Bad };

  Outcome outcome = Outcome::Run;
  // `--wayland`: the outputs of the Wayland compositor, never an X window.
  bool wayland = false;
  // Otherwise the window the X port draws into (a window of its own there
  // may also be a Wayland saver's, where only a compositor answers).
  XSaverTarget target;
  std::string error;  // with Outcome::Bad: what was wrong, for the usage message
};

SaverOptions ParseSaverOptions(int argc, const char* const* argv);

// The usage text of `program`, which shows `title` (the name the user knows
// the saver by), ending in a newline.
std::string SaverUsage(const char* program, const char* title);
