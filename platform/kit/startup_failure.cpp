/*
 * Builds the line a failed start prints, pairing a fixed wording for the kind with the caller's
 * detail.
 */
#include "platform/kit/startup_failure.h"

#include <cstdio>

const char* Wording(StartupFailure kind) {
  switch (kind) {
    case StartupFailure::NoDisplay:
      return "cannot open a display";
    case StartupFailure::NoWindowClass:
      return "cannot register the window class";
    case StartupFailure::NoWindow:
      return "cannot create the window";
    case StartupFailure::NotAWindow:
      return "cannot use the given window";
    case StartupFailure::CannotDraw:
      return "cannot draw into the window";
    case StartupFailure::NoEndSignals:
      return "cannot watch for end signals";
  }
  // Reached only by a value outside the enumerators, since each named kind returns above.
  return "cannot start";
}

int ReportStartupFailure(const char* program, StartupFailure kind, const std::string& detail) {
  std::fprintf(stderr, "%s: %s: %s\n", program, Wording(kind), detail.c_str());
  return 1;
}

std::string Quoted(std::string_view given) {
  std::string quoted = "'";
  quoted.append(given.substr(0, kLongestQuote));
  // A text of 64 characters is closed whole; one of 65 shows its first 64, then "...' (65
  // characters)".
  if (given.size() <= kLongestQuote) return quoted.append("'");
  return quoted.append("...' (").append(std::to_string(given.size())).append(" characters)");
}
