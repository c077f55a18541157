/*
 * Feeds ParseScrArguments a table of command lines, each with a program name put in front as
 * argv[0], and compares the mode and window it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/scr_arguments.h"

namespace {

using Mode = ScrCommand::Mode;

// The switch letter counts in either case, after a slash or a dash. Preview needs a usable window,
// decimal, not zero and within range, so 0x10 and the 23-digit number fall back to Configure with
// window 0. Configure takes a window too, but does without one.
TEST(ScrArguments, CommandLinesWindowsGives) {
  const struct {
    std::vector<const char*> arguments;
    Mode mode;
    std::uintptr_t window;
  } cases[] = {
      {{"/s"}, Mode::Run, 0},
      {{"/S"}, Mode::Run, 0},
      {{"-s"}, Mode::Run, 0},
      {{"/s", "extra"}, Mode::Run, 0},
      {{"/p", "1234"}, Mode::Preview, 1234},
      {{"/P:1234"}, Mode::Preview, 1234},
      {{"-p", "655380"}, Mode::Preview, 655380},
      {{"/p 1234"}, Mode::Preview, 1234},  // quoted as one argument
      {{"/p"}, Mode::Configure, 0},        // a preview with no window
      {{"/p", "0x10"}, Mode::Configure, 0},
      {{"/p", "0"}, Mode::Configure, 0},
      {{"/p", "99999999999999999999999"}, Mode::Configure, 0},
      {{"/c"}, Mode::Configure, 0},
      {{"/C:5678"}, Mode::Configure, 5678},
      {{"/c", "5678"}, Mode::Configure, 5678},
      {{"/c:"}, Mode::Configure, 0},
      {{}, Mode::Configure, 0},
      {{"/a"}, Mode::Configure, 0},
      {{"/save"}, Mode::Configure, 0},
      {{"s"}, Mode::Configure, 0},
      {{"/"}, Mode::Configure, 0},
  };
  for (const auto& entry : cases) {
    std::vector<const char*> argv = entry.arguments;
    argv.insert(argv.begin(), "VELORI~1.SCR");
    std::string shown;
    for (const char* argument : entry.arguments) shown += std::string(" ") + argument;
    SCOPED_TRACE("command line:" + shown);
    const ScrCommand command = ParseScrArguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(command.mode, entry.mode);
    EXPECT_EQ(command.window, entry.window);
  }
}

}  // namespace
