#pragma once

#include <X11/Xlib.h>

// Xlib reports protocol errors and a lost connection through process-wide
// callbacks that take no user data, so what they learn is kept here, in the
// one place the X port's windows share.
struct XErrorLog {
  // A window the port draws into but did not make (a saver's host window);
  // an error about it means it is gone.
  XID watched_window = 0;
  bool watched_window_gone = false;
  // Every protocol error counts, so that a step can tell whether its
  // requests failed (after the one XSync it does).
  unsigned long errors = 0;
};

XErrorLog& ErrorLog();

// Protocol errors on `display` are counted in ErrorLog() and otherwise
// ignored; a broken connection is recorded for the port to post
// (lost_display.h) and never ends the process in Xlib.
void InstallXErrorHandlers(Display* display);
