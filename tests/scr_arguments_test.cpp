/*
 * Checks how the Windows saver's arguments become a mode and a window number, and what its message
 * boxes then say. The message tests fill in their commands by hand instead of parsing them, so a
 * fault in the parser does not show up there. No window is needed, since the numbers are only
 * parsed or printed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/startup_failure.h"
#include "platform/win32/scr_arguments.h"
#include "platform/win32/scr_messages.h"

namespace {

using Mode = ScrCommand::Mode;

TEST(ScrArguments, CommandLinesWindowsGives) {
  // The letter counts in either case after a slash or a dash, but only alone: "/save" is no "/s".
  // The window may follow a colon, a blank or come as the next argument, in decimal only and not
  // 0. A window that cannot be used turns a preview into Configure, with the offending text,
  // blanks trimmed, in bad_window: " 12ab " gives "12ab".
  const struct {
    std::vector<const char*> arguments;
    Mode mode;
    std::uintptr_t window;
    const char* bad_window;
  } cases[] = {
      {{"/s"}, Mode::Run, 0, ""},
      {{"/S"}, Mode::Run, 0, ""},
      {{"-s"}, Mode::Run, 0, ""},
      {{"/s", "extra"}, Mode::Run, 0, ""},
      {{"/p", "1234"}, Mode::Preview, 1234, ""},
      {{"/P:1234"}, Mode::Preview, 1234, ""},
      {{"-p", "655380"}, Mode::Preview, 655380, ""},
      {{"/p 1234"}, Mode::Preview, 1234, ""},  // quoted as one argument
      {{"/p"}, Mode::Configure, 0, ""},        // a preview with no window
      {{"/p", "0x10"}, Mode::Configure, 0, "0x10"},
      {{"/p", "0"}, Mode::Configure, 0, "0"},
      {{"/p", "99999999999999999999999"}, Mode::Configure, 0, "99999999999999999999999"},
      {{"/p", " 12ab "}, Mode::Configure, 0, "12ab"},
      {{"/c"}, Mode::Configure, 0, ""},
      {{"/C:5678"}, Mode::Configure, 5678, ""},
      {{"/c", "5678"}, Mode::Configure, 5678, ""},
      {{"/c:"}, Mode::Configure, 0, ""},
      {{"/c:abc"}, Mode::Configure, 0, "abc"},
      {{"/c", "-1"}, Mode::Configure, 0, "-1"},
      {{}, Mode::Configure, 0, ""},
      {{"/a"}, Mode::Configure, 0, ""},
      {{"/a", "junk"}, Mode::Configure, 0, ""},  // only /p and /c take a window
      {{"/save"}, Mode::Configure, 0, ""},
      {{"s"}, Mode::Configure, 0, ""},
      {{"/"}, Mode::Configure, 0, ""},
  };
  for (const auto& entry : cases) {
    // The row is const, so the program name goes into a copy.
    std::vector<const char*> argv = entry.arguments;
    argv.insert(argv.begin(), "VELORI~1.SCR");
    std::string shown;
    for (const char* argument : entry.arguments) shown += std::string(" ") + argument;
    SCOPED_TRACE("command line:" + shown);
    const ScrCommand command = ParseScrArguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(command.mode, entry.mode);
    EXPECT_EQ(command.window, entry.window);
    // This text alone tells "/p" from "/p 0": both give Configure and window 0, but only the
    // second has something to report.
    EXPECT_EQ(command.bad_window, entry.bad_window);
  }
}

// What the message boxes say: the settings note, with what was wrong with
// the window given, and the preview that has no window.
TEST(ScrMessages, SettingsNoteSaysWhatWasWrong) {
  // The mode keeps its default, since these rows vary only the window, the bad text and whether
  // the owner exists.
  const auto command = [](std::uintptr_t window, const char* bad) {
    ScrCommand given;
    given.window = window;
    given.bad_window = bad;
    return given;
  };
  const std::string long_text(200, '7');
  const struct {
    const char* name;
    ScrCommand command;
    bool owner_exists;
    std::string text;
  } rows[] = {
      {"no window given", command(0, ""), false, "Plenwick has no settings to change."},
      {"the settings dialog's window", command(5678, ""), true, "Plenwick has no settings to change."},
      {"a window that does not exist", command(5678, ""), false,
       "Plenwick has no settings to change.\n\nThere is no window 5678."},
      {"no window's number", command(0, "abc"), false,
       "Plenwick has no settings to change.\n\n'abc' is not the number of a window."},
      {"a long argument comes back shortened", command(0, long_text.c_str()), false,
       "Plenwick has no settings to change.\n\n" + Quoted(long_text) + " is not the number of a window."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Whether the window exists is passed in, so 5678 need not be a real one: with true the note
    // has its first sentence only, with false it adds that there is no window 5678.
    const ScrMessage note = SettingsNote("Plenwick", row.command, row.owner_exists);
    EXPECT_EQ(note.text, row.text);
    EXPECT_FALSE(note.error);
  }
  // The last row builds its expected text with Quoted itself and would pass even if nothing were
  // cut; this line proves the shortening.
  EXPECT_LT(Quoted(long_text).size(), long_text.size());
}

TEST(ScrMessages, PreviewWithoutItsWindowIsAnError) {
  const ScrMessage message = PreviewFailure("Velorin", 1234);
  EXPECT_EQ(message.text, "Velorin cannot show its preview: there is no window 1234.");
  // Unlike the settings note, which stays a plain note even after a bad argument, this one is
  // marked as an error.
  EXPECT_TRUE(message.error);
}

}  // namespace
