/*
 * Runs fixed command lines and strings through the saver's option parser, window id parser, usage
 * text, quoting and X resource lookup, and compares the results with tables. The command line
 * tests go through one helper that puts a program name in front, as a real argument vector has;
 * the others call their function directly. The tests share no state, so their order does not
 * matter. No display is opened: window ids are plain numbers here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/x11/x_resources.h"
#include "platform/kit/startup_failure.h"
#include "platform/linux/saver_options.h"

namespace {

using Target = XSaverTarget::Kind;
using Outcome = SaverOptions::Outcome;

SaverOptions Parse(std::vector<const char*> arguments) {
  // The vector is this function's own copy, so the caller's row keeps its arguments without the
  // program name. Parse({"--root"}) thus passes a count of 2. No null pointer is added after the
  // last argument, so the parser must go by the count.
  arguments.insert(arguments.begin(), "velorin-saver");
  return ParseSaverOptions(static_cast<int>(arguments.size()), arguments.data());
}

// One row of the table below. In a row whose outcome is Bad the last three fields are not
// compared; in a Help row they are, and must be the defaults.
struct CommandLine {
  std::vector<const char*> arguments;
  Outcome outcome;
  Target target;
  unsigned long window_id;
  bool wayland = false;
};

TEST(SaverOptions, CommandLinesOfTheHosts) {
  // A window id wins over the root option in either order, while wayland beside either of them is
  // refused in either order. One unknown argument spoils the line even after a good one, as in
  // "--root -fps". The decimal row is the same id as the hex ones: 0x1a00007 is 27262983.
  const CommandLine cases[] = {
      {{}, Outcome::Run, Target::OwnWindow, 0},
      {{"--root"}, Outcome::Run, Target::Root, 0},
      {{"-root"}, Outcome::Run, Target::Root, 0},
      {{"--window-id", "0x1a00007"}, Outcome::Run, Target::WindowId, 0x1a00007},
      {{"-window-id", "0X1A00007"}, Outcome::Run, Target::WindowId, 0x1a00007},
      {{"--window-id", "27262983"}, Outcome::Run, Target::WindowId, 27262983},
      {{"--window-id=0x400001"}, Outcome::Run, Target::WindowId, 0x400001},
      // The settings preview adds its window to the command of the list.
      {{"--root", "--window-id", "0x400001"}, Outcome::Run, Target::WindowId, 0x400001},
      {{"--window-id", "0x400001", "-root"}, Outcome::Run, Target::WindowId, 0x400001},
      {{"--help"}, Outcome::Help, Target::OwnWindow, 0},
      {{"-h"}, Outcome::Help, Target::OwnWindow, 0},
      {{"--window-id"}, Outcome::Bad, Target::OwnWindow, 0},
      {{"--window-id", "window"}, Outcome::Bad, Target::OwnWindow, 0},
      {{"--window-id", "0"}, Outcome::Bad, Target::OwnWindow, 0},
      {{"--rootx"}, Outcome::Bad, Target::OwnWindow, 0},
      {{"root"}, Outcome::Bad, Target::OwnWindow, 0},
      {{"--root", "-fps"}, Outcome::Bad, Target::OwnWindow, 0},
      {{"---root"}, Outcome::Bad, Target::OwnWindow, 0},
      {{"--wayland"}, Outcome::Run, Target::OwnWindow, 0, true},
      {{"-wayland"}, Outcome::Run, Target::OwnWindow, 0, true},
      // Every output of the compositor, so no window beside it.
      {{"--wayland", "--root"}, Outcome::Bad, Target::OwnWindow, 0},
      {{"--window-id", "0x400001", "--wayland"}, Outcome::Bad, Target::OwnWindow, 0},
      {{"--wayland", "--window-id=0x400001"}, Outcome::Bad, Target::OwnWindow, 0},
  };
  for (const CommandLine& line : cases) {
    std::string shown;
    for (const char* argument : line.arguments) shown += std::string(" ") + argument;
    SCOPED_TRACE("command line:" + shown);
    const SaverOptions options = Parse(line.arguments);
    EXPECT_EQ(options.outcome, line.outcome);
    if (line.outcome == Outcome::Bad) {
      // A refusal must come with some text for the user; its wording is checked with the overlong
      // arguments below.
      EXPECT_FALSE(options.error.empty());
      continue;
    }
    EXPECT_EQ(options.target.kind, line.target);
    EXPECT_EQ(options.target.window_id, line.window_id);
    EXPECT_EQ(options.wayland, line.wayland);
  }
}

TEST(SaverOptions, WindowIdsInDecimalAndHex) {
  // An id is 1 to 4294967295 (0xffffffff), also where unsigned long has 64 bits, so 4294967296 is
  // refused and not cut to 0. The whole text must be the number: a leading blank, a sign or a
  // trailing letter refuses it, though strtoul alone would let these through.
  const struct {
    const char* text;
    std::optional<unsigned long> id;
  } cases[] = {
      {"0x1", 1},         {"0xdeadBEEF", 0xdeadbeef}, {"4294967295", 4294967295ul}, {"12", 12},
      {"0xffffffff", 0xffffffffu},
      {"", std::nullopt}, {"0x", std::nullopt},       {"0", std::nullopt},          {"0x0", std::nullopt},
      {"4294967296", std::nullopt}, {"0x100000000", std::nullopt}, {"12a", std::nullopt}, {" 12", std::nullopt},
      {"-1", std::nullopt}, {"0x12g", std::nullopt},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(std::string("window id '") + entry.text + "'");
    // Compared as optionals, so a refused text cannot pass for an id of 0.
    EXPECT_EQ(ParseWindowId(entry.text), entry.id);
  }
}

TEST(SaverOptions, UsageNamesTheProgramAndEveryOption) {
  const std::string usage = SaverUsage("plenwick-saver", "Plenwick");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(usage.rfind("usage: plenwick-saver ", 0), 0u);
  EXPECT_NE(usage.find("Shows Plenwick as a screen saver.\n"), std::string::npos);
  EXPECT_NE(usage.find("--root"), std::string::npos);
  EXPECT_NE(usage.find("--window-id ID"), std::string::npos);
  EXPECT_NE(usage.find("--wayland"), std::string::npos);
  EXPECT_EQ(usage.back(), '\n');
}

// The saver that shows itself (its own window, --wayland) ends on the user's
// input; only in a host's window is the input the host's. The text once said
// the input was the host's for every mode.
TEST(SaverOptions, UsageSaysWhichModesEndOnInput) {
  const std::string usage = SaverUsage("velorin-saver", "Velorin");
  // Each line break becomes one space, so the sentences below are found wherever the text wraps,
  // as long as continuation lines are not indented.
  std::string flat;
  for (const char c : usage) flat += c == '\n' ? ' ' : c;
  EXPECT_NE(flat.find("With --root or --window-id the input is the host's"), std::string::npos) << usage;
  EXPECT_NE(flat.find("in a window of its own and with --wayland the saver also ends on a key, a button, the wheel"),
            std::string::npos)
      << usage;
  EXPECT_EQ(flat.find("input is the host's, not the saver's"), std::string::npos) << usage;
}

// What the user mistyped comes back cut to a line's worth, however long.
TEST(SaverOptions, AnOverlongArgumentIsQuotedCut) {
  // The table keeps only pointers into these two strings, so they must outlive it. The length
  // reported is that of the whole argument: 2 dashes and 131072 letters make 131074.
  const std::string long_option = "--" + std::string(131072, 'x');
  const std::string long_id(131072, '7');
  struct Case {
    std::vector<const char*> arguments;
    const char* starts;
    const char* length;
  };
  const Case cases[] = {
      {{long_option.c_str()}, "unknown option '--xxx", "(131074 characters)"},
      {{"--window-id", long_id.c_str()}, "not a window id: '777", "(131072 characters)"},
  };
  for (const Case& c : cases) {
    const SaverOptions options = Parse(c.arguments);
    ASSERT_EQ(options.outcome, Outcome::Bad);
    EXPECT_EQ(options.error.rfind(c.starts, 0), 0u) << options.error.substr(0, 80);
    // The limit covers the whole message: fixed words, cut quote and character count. The failure
    // outputs are cut as well, so a broken cut does not flood the log.
    EXPECT_LE(options.error.size(), 120u);
    EXPECT_NE(options.error.find(c.length), std::string::npos) << options.error.substr(0, 120);
  }
  EXPECT_EQ(Quoted("--fps"), "'--fps'");
  // A text of exactly kLongestQuote characters is still quoted whole.
  EXPECT_EQ(Quoted(std::string(kLongestQuote, 'a')), "'" + std::string(kLongestQuote, 'a') + "'");
}

TEST(XResources, XftDpiLine) {
  // The name must match in full and in case, so "Xft.dpix" and "xft.dpi" do not count. The entry
  // may stand between others or end without a line break. 0 means that no DPI was given, which is
  // also the answer for a null pointer.
  const struct {
    const char* resources;
    double dpi;
  } cases[] = {
      {nullptr, 0.0},
      {"", 0.0},
      {"Xft.dpi:\t144\n", 144.0},
      {"Xcursor.size:\t24\nXft.dpi:\t120\nXft.antialias:\t1\n", 120.0},
      {"Xft.antialias:\t1\nXft.dpi:\t96", 96.0},
      {"Xft.dpix:\t144\n", 0.0},
      {"xft.dpi:\t144\n", 0.0},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.resources != nullptr ? entry.resources : "(none)");
    EXPECT_DOUBLE_EQ(XftDpiFromResources(entry.resources), entry.dpi);
  }
}

}  // namespace
