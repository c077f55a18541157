#include "platform/x11/x_errors.h"

#include "platform/x11/lost_display.h"

namespace {

XErrorLog error_log;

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

void InstallXErrorHandlers(Display* display) {
  RecordLostDisplay(display);
  XSetErrorHandler(RecordProtocolError);
}
