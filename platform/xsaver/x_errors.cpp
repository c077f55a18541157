#include "platform/xsaver/x_errors.h"

#include <cstdio>
#include <cstdlib>

namespace {

XErrorLog error_log;
const char* program_for_errors = "";

int ReportLostDisplay(Display* display) {
  std::fprintf(stderr, "%s: lost the connection to the display %s\n", program_for_errors,
               display != nullptr ? DisplayString(display) : "");
  std::fflush(stderr);
  std::_Exit(1);
}

int RecordProtocolError(Display* /*display*/, XErrorEvent* error) {
  ++error_log.errors;
  // A drawing request into a window that was destroyed fails with
  // BadDrawable, a request about the window itself with BadWindow.
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == error_log.watched_window) {
    error_log.watched_window_gone = true;
  }
  return 0;
}

}  // namespace

XErrorLog& ErrorLog() { return error_log; }

void InstallXErrorHandlers(const char* program) {
  program_for_errors = program;
  XSetIOErrorHandler(ReportLostDisplay);
  XSetErrorHandler(RecordProtocolError);
}
