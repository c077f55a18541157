#pragma once

#include <string>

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
