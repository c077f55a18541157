/*
 * Pins the wording of each startup failure kind in the table, and the line on stderr and the exit
 * status that ReportStartupFailure makes of it.
 */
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

}  // namespace
