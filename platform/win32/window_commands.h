#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/form/form_properties.h"

// The commands of a framed window's window menu (a right click on its
// caption, Alt+Space), which Windows and a window manager under wine may send
// whether or not the menu offers them.
enum class WindowCommand { Restore, Move, Size, Minimize, Maximize, Close };

// Who carries the commands out first: on Windows the window itself (so it
// can refuse one); under wine a window manager, which has unmaximized or
// iconified the window on screen before the window hears of it.
enum class CommandSource { Windows, WindowManager };

// What the property table makes of those commands: which the menu offers,
// which the window carries out when one comes anyway, and whether it stays
// maximized whatever asks otherwise. Plain C++, so it is tested on any
// system.
struct WindowCommands {
  bool restore = false;
  bool size = false;
  bool minimize = false;
  bool maximize = false;
  // Shown maximized with no button to leave that state: a restore or a
  // minimize that still comes is refused or undone.
  bool keeps_maximized = false;
  // The window manager acts first (CommandSource::WindowManager).
  bool follows_window_manager = false;
  // The minimize box in the window's style: the button the table asks for,
  // and under wine also on a window that keeps its maximized state, since
  // wine tells only such a window that it was iconified (a tool window shows
  // no such button; its menu offers no Minimize).
  bool minimize_box = false;

  // In the window menu. Move and Close always are (Windows greys Move while
  // the window is maximized).
  bool Offers(WindowCommand command) const;
  // Carried out when it comes: what the menu offers; the maximize that brings
  // a window that keeps that state back to it; and, where the window manager
  // acts first, its restore and minimize, which the window follows on
  // screen and then undoes (MaximizedKeeper).
  bool Takes(WindowCommand command) const;
};

WindowCommands CommandsOf(const FormProperties& properties, CommandSource source);

// The state a window was seen in (its WM_SIZE).
enum class SeenState { Normal, Minimized, Maximized };

// Asks for the maximized state again each time a window that keeps it is
// seen restored or minimized, but not more than kAsks times within
// kWithinMs: a window manager that takes the state away as often as it is
// granted would otherwise keep the two in a loop. One undo may take two
// asks (openbox under wine takes the state away once more from the window
// it maps again), so the span allows a user's few commands a second.
class MaximizedKeeper {
 public:
  static constexpr std::size_t kAsks = 10;
  static constexpr std::int64_t kWithinMs = 1000;

  explicit MaximizedKeeper(bool keeps) : keeps_(keeps) {}
  // The window was seen in `state` at `now_ms` (any steady clock in
  // milliseconds); true when it is to be maximized again.
  bool AskAgain(SeenState state, std::int64_t now_ms);

 private:
  bool keeps_;
  // The times of the last kAsks asks, oldest first once all are used.
  std::array<std::int64_t, kAsks> asked_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};
