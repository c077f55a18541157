#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/kit/startup_failure.h"

namespace {

struct KindCase {
  StartupFailure kind;
  const char* wording;
};

// Every kind, with the wording users, scripts and the README rely on.
constexpr KindCase kKinds[] = {
    {StartupFailure::NoDisplay, "cannot open a display"},
    {StartupFailure::NoWindowClass, "cannot register the window class"},
    {StartupFailure::NoWindow, "cannot create the window"},
    {StartupFailure::NotAWindow, "cannot use the given window"},
    {StartupFailure::CannotDraw, "cannot draw into the window"},
    {StartupFailure::NoEndSignals, "cannot watch for end signals"},
};

TEST(StartupFailure, EachKindHasItsOwnWording) {
  std::set<std::string> seen;
  for (const KindCase& c : kKinds) {
    EXPECT_STREQ(Wording(c.kind), c.wording);
    // The second member is false when the text is already in the set, so two kinds that share a
    // wording fail here.
    EXPECT_TRUE(seen.insert(Wording(c.kind)).second) << "two kinds say '" << Wording(c.kind) << "'";
  }
}

TEST(StartupFailure, ReportIsOneLineOfProgramWordingAndDetailAndStatusOne) {
  for (const KindCase& c : kKinds) {
    // Capturing afresh for each kind keeps the reports apart, so the exact comparison below also
    // rules out extra output.
    testing::internal::CaptureStderr();
    const int status = ReportStartupFailure("velorin", c.kind, "the system's answer");
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(line, std::string("velorin: ") + c.wording + ": the system's answer\n");
  }
}

// The user's text as a line shows it: printable text as it is, every byte
// that could break the line or drive the terminal escaped, long text cut.
TEST(StartupFailure, QuotedTextStaysOnOneLineAndCannotDriveTheTerminal) {
  const std::string sixty_four(kLongestQuote, 'x');
  const struct {
    const char* name;
    std::string given;
    std::string quoted;
  } cases[] = {
      {"plain", ":0", "':0'"},
      {"empty", "", "''"},
      {"a newline", ":0\nline two", "':0\\nline two'"},
      {"tab and carriage return", "a\tb\rc", "'a\\tb\\rc'"},
      {"an escape sequence", "\x1b[31mred", "'\\x1b[31mred'"},
      {"delete", "a\x7f", "'a\\x7f'"},
      {"UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "'caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80'"},
      // U+009B, CSI in two bytes: a terminal takes it as ESC [.
      {"a C1 control in UTF-8", "a\xc2\x9b" "2J", "'a\\xc2\\x9b" "2J'"},
      {"a lone continuation byte", "a\x80" "b", "'a\\x80b'"},
      {"a truncated character", "a\xe2\x82", "'a\\xe2\\x82'"},
      {"an overlong slash", "\xc0\xaf", "'\\xc0\\xaf'"},
      {"a surrogate", "\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
      {"exactly the longest", sixty_four, "'" + sixty_four + "'"},
      {"one past the longest", sixty_four + "y", "'" + sixty_four + "...' (65 characters)"},
      // Cut before a character the limit would split, never inside it.
      {"cut at a character's start", std::string(kLongestQuote - 1, 'x') + "\xc3\xa9zz",
       "'" + std::string(kLongestQuote - 1, 'x') + "...' (67 characters)"},
      {"long with a newline in the kept part", "\n" + std::string(5000, 'x'),
       "'\\n" + std::string(kLongestQuote - 1, 'x') + "...' (5001 characters)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Quoted(c.given), c.quoted);
  }
}

// Whatever the detail holds (a library's text with its newline), the report
// is one line.
TEST(StartupFailure, ReportOfADetailWithNewlinesIsStillOneLine) {
  testing::internal::CaptureStderr();
  ReportStartupFailure("velorin", StartupFailure::NoDisplay, "refused: Authorization required\n\nsee\x1b[2J");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "velorin: cannot open a display: refused: Authorization required\\n\\nsee\\x1b[2J\n");
}

}  // namespace
