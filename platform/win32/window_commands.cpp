#include "platform/win32/window_commands.h"

namespace {

// Neither border style has a sizing border; a sizable one would offer Size.
bool Sizable(BorderStyle border) {
  switch (border) {
    case BorderStyle::BSNone:
    case BorderStyle::FixedToolWindow:
      return false;
  }
  return false;
}

}  // namespace

bool WindowCommands::Offers(WindowCommand command) const {
  switch (command) {
    case WindowCommand::Restore:
      return restore;
    case WindowCommand::Size:
      return size;
    case WindowCommand::Minimize:
      return minimize;
    case WindowCommand::Maximize:
      return maximize;
    case WindowCommand::Move:
    case WindowCommand::Close:
      return true;
  }
  return true;
}

bool WindowCommands::Takes(WindowCommand command) const {
  if (keeps_maximized) {
    if (command == WindowCommand::Maximize) return true;
    if (command == WindowCommand::Restore || command == WindowCommand::Minimize) return follows_window_manager;
  }
  return Offers(command);
}

WindowCommands CommandsOf(const FormProperties& properties, CommandSource source) {
  WindowCommands commands;
  commands.minimize = properties.min_button;
  commands.maximize = properties.max_button;
  commands.size = Sizable(properties.border_style);
  // Restore leads back from a minimized window, and from a maximized one to
  // the size it can be maximized from again.
  commands.restore = properties.min_button || properties.max_button;
  commands.keeps_maximized = properties.window_state == WindowState::Maximized && !commands.restore;
  commands.follows_window_manager = source == CommandSource::WindowManager;
  commands.minimize_box = properties.min_button || (commands.keeps_maximized && commands.follows_window_manager);
  return commands;
}

bool MaximizedKeeper::AskAgain(SeenState state, std::int64_t now_ms) {
  if (!keeps_ || state == SeenState::Maximized) return false;
  // With every ask used, the oldest must be out of the span.
  if (count_ == kAsks && now_ms - asked_[next_] < kWithinMs) return false;
  asked_[next_] = now_ms;
  next_ = (next_ + 1) % kAsks;
  if (count_ < kAsks) ++count_;
  return true;
}
