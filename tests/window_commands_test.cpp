// What a window's property table makes of its window menu's commands on
// Windows and under wine, and the keeper that maximizes a window again.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/win32/window_commands.h"

namespace {

constexpr WindowCommand kAll[] = {WindowCommand::Restore,  WindowCommand::Move,     WindowCommand::Size,
                                  WindowCommand::Minimize, WindowCommand::Maximize, WindowCommand::Close};

const char* Name(WindowCommand command) {
  switch (command) {
    case WindowCommand::Restore:
      return "Restore";
    case WindowCommand::Move:
      return "Move";
    case WindowCommand::Size:
      return "Size";
    case WindowCommand::Minimize:
      return "Minimize";
    case WindowCommand::Maximize:
      return "Maximize";
    case WindowCommand::Close:
      return "Close";
  }
  return "?";
}

FormProperties Table(BorderStyle border, WindowState state, bool min_button, bool max_button) {
  FormProperties properties;
  properties.border_style = border;
  properties.window_state = state;
  properties.min_button = min_button;
  properties.max_button = max_button;
  return properties;
}

constexpr BorderStyle kTool = BorderStyle::FixedToolWindow;
constexpr WindowState kMaximized = WindowState::Maximized;
constexpr WindowState kNormal = WindowState::Normal;

// The commands as letters in kAll's order (R M S N X C), '-' where not.
std::string Letters(const WindowCommands& commands, bool (WindowCommands::*question)(WindowCommand) const) {
  const char letters[] = "RMSNXC";
  std::string shown;
  for (std::size_t i = 0; i < std::size(kAll); ++i) shown += (commands.*question)(kAll[i]) ? letters[i] : '-';
  return shown;
}

TEST(WindowCommands, MenuAndCommandsFromTheTable) {
  const struct {
    const char* name;
    FormProperties properties;
    CommandSource source;
    const char* offered;
    const char* taken;
    bool keeps_maximized;
    bool minimize_box;
  } rows[] = {
      // Velorin: maximized, neither button, no sizing border.
      {"maximized tool window, no buttons, on Windows", Table(kTool, kMaximized, false, false),
       CommandSource::Windows, "-M---C", "-M--XC", true, false},
      {"the same under wine", Table(kTool, kMaximized, false, false), CommandSource::WindowManager, "-M---C",
       "RM-NXC", true, true},
      {"maximized with a maximize button can be restored", Table(kTool, kMaximized, false, true),
       CommandSource::Windows, "RM--XC", "RM--XC", false, false},
      {"maximized with a minimize button", Table(kTool, kMaximized, true, false), CommandSource::WindowManager,
       "RM-N-C", "RM-N-C", false, true},
      {"a normal window without buttons refuses them all, under wine too", Table(kTool, kNormal, false, false),
       CommandSource::WindowManager, "-M---C", "-M---C", false, false},
      {"a normal window with both buttons", Table(kTool, kNormal, true, true), CommandSource::Windows, "RM-NXC",
       "RM-NXC", false, true},
      // Plenwick: maximized without a border, full screen.
      {"full screen without a border", Table(BorderStyle::BSNone, kMaximized, false, false),
       CommandSource::Windows, "-M---C", "-M--XC", true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const WindowCommands commands = CommandsOf(row.properties, row.source);
    EXPECT_EQ(Letters(commands, &WindowCommands::Offers), row.offered);
    EXPECT_EQ(Letters(commands, &WindowCommands::Takes), row.taken);
    EXPECT_EQ(commands.keeps_maximized, row.keeps_maximized);
    EXPECT_EQ(commands.minimize_box, row.minimize_box);
  }
}

// Every command offered is taken: the menu never shows one the window refuses.
TEST(WindowCommands, OfferedCommandsAreTaken) {
  for (const bool min_button : {false, true}) {
    for (const bool max_button : {false, true}) {
      for (const WindowState state : {kNormal, kMaximized}) {
        for (const CommandSource source : {CommandSource::Windows, CommandSource::WindowManager}) {
          const WindowCommands commands = CommandsOf(Table(kTool, state, min_button, max_button), source);
          for (const WindowCommand command : kAll) {
            if (commands.Offers(command)) {
              EXPECT_TRUE(commands.Takes(command)) << Name(command);
            }
          }
        }
      }
    }
  }
}

TEST(MaximizedKeeper, AsksAgainEveryTimeTheStateIsLeft) {
  MaximizedKeeper keeper(true);
  std::int64_t now = 10'000;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_FALSE(keeper.AskAgain(SeenState::Maximized, now));
    EXPECT_TRUE(keeper.AskAgain(round % 2 == 0 ? SeenState::Normal : SeenState::Minimized, now + 5));
    now += 2'000;  // a user's restores, seconds apart
  }
}

TEST(MaximizedKeeper, NeverAsksForAWindowThatDoesNotKeepIt) {
  MaximizedKeeper keeper(false);
  EXPECT_FALSE(keeper.AskAgain(SeenState::Normal, 0));
  EXPECT_FALSE(keeper.AskAgain(SeenState::Minimized, 5'000));
}

// A window manager that takes the state away each time it is granted: at
// most kAsks asks within kWithinMs, then again once the oldest is out of it.
TEST(MaximizedKeeper, StopsALoopWithAWindowManagerThatRefuses) {
  MaximizedKeeper keeper(true);
  const std::int64_t start = 50'000;
  int asked = 0;
  for (std::int64_t t = start; t < start + MaximizedKeeper::kWithinMs; t += 2) {
    if (keeper.AskAgain(SeenState::Normal, t)) ++asked;
  }
  EXPECT_EQ(asked, static_cast<int>(MaximizedKeeper::kAsks));
  EXPECT_FALSE(keeper.AskAgain(SeenState::Normal, start + MaximizedKeeper::kWithinMs - 1));
  EXPECT_TRUE(keeper.AskAgain(SeenState::Normal, start + MaximizedKeeper::kWithinMs));
  // The next ask's turn comes when the second oldest leaves the span.
  EXPECT_FALSE(keeper.AskAgain(SeenState::Normal, start + MaximizedKeeper::kWithinMs + 1));
  EXPECT_TRUE(keeper.AskAgain(SeenState::Normal, start + 2 + MaximizedKeeper::kWithinMs));
}

}  // namespace
