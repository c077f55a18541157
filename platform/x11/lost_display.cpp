#include "platform/x11/lost_display.h"

#include "platform/posix/stderr_capture.h"

namespace {

// One display a process; Xlib's process-wide I/O error handler has no user data.
bool connection_broke = false;
DisplayEnd end = DisplayEnd::Open;

// Xlib's default prints "XIO: fatal IO error ..." first; what is said is the runner's.
int SayNothing(Display* /*display*/) { return 0; }

// Returning tells Xlib not to exit (libX11 1.8 and later).
void Record(Display* /*display*/, void* /*unused*/) { connection_broke = true; }

}  // namespace

void RecordLostDisplay(Display* display) {
  XSetIOErrorHandler(SayNothing);
  XSetIOErrorExitHandler(display, Record, nullptr);
}

bool ConnectionBroke() { return connection_broke; }

DisplayEnd LostDisplayEnd(Display* display) {
  if (!connection_broke) return DisplayEnd::Open;
  if (end != DisplayEnd::Open) return end;
  // A server that still takes a new connection at the same name closed this
  // one on purpose (XKillClient, as xkill and xdotool windowkill send); one
  // that is gone refuses it at once. The name is still the dead display's.
  StderrCapture quiet;
  Display* probe = XOpenDisplay(DisplayString(display));
  quiet.Text();
  end = probe != nullptr ? DisplayEnd::ClientKilled : DisplayEnd::ServerGone;
  if (probe != nullptr) XCloseDisplay(probe);
  return end;
}
