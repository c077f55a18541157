/*
 * Stores the program name before installing the callback, which can then print it.
 */
#include "platform/x11/lost_display.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* program_for_lost_display = "";

int ReportAndExit(Display* display) {
  std::fprintf(stderr, "%s: lost the connection to the display %s\n", program_for_lost_display,
               display != nullptr ? DisplayString(display) : "");
  std::fflush(stderr);
  // Runs no atexit handlers or static destructors, which might call Xlib again.
  std::_Exit(1);
}

}  // namespace

void ReportLostDisplay(const char* program) {
  program_for_lost_display = program;
  XSetIOErrorHandler(ReportAndExit);
}
