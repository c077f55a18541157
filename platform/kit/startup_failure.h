#pragma once

#include <string>
#include <string_view>

// Why a backend could not start a program's window, by kind. Each kind has
// one wording, the same on every backend; the detail says what the system
// answered.
enum class StartupFailure {
  NoDisplay,      // "cannot open a display": no desktop or X server answers
  NoWindowClass,  // "cannot register the window class"
  NoWindow,       // "cannot create the window"
  NotAWindow,     // "cannot use the given window": a window named by a host is none
  CannotDraw,     // "cannot draw into the window": its pixel format cannot show the canvas
  NoEndSignals,   // "cannot watch for end signals": SIGTERM and the like could not be taken
};

const char* Wording(StartupFailure kind);

// Prints "<program>: <wording of the kind>: <detail>" as one line on stderr
// and returns 1, the exit status of a program that could not start.
int ReportStartupFailure(const char* program, StartupFailure kind, const std::string& detail);

// What the user gave (an argument, a variable's value) as a message quotes
// it: whole up to kLongestQuote bytes, else its start and "...", so a
// mistaken 100 KB argument does not come back as a 100 KB line; each
// control character, and each byte that is not part of well-formed UTF-8,
// written as an escape (\n, \t, \r, \x1b), so the quote stays on one line
// and cannot drive the terminal.
inline constexpr std::size_t kLongestQuote = 64;
std::string Quoted(std::string_view given);
// `given` with those escapes, uncut and unquoted.
std::string Shown(std::string_view given);
