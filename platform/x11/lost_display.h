#pragma once

#include <X11/Xlib.h>

#include <string>

// How the connection to the X server ended, once Xlib has seen it end.
enum class DisplayEnd {
  Open,          // it has not ended
  ServerGone,    // the server no longer answers at the display's name
  ClientKilled,  // the server closed this connection but still answers (xkill)
};

// From this call on, a broken connection to `display` (the server ended, the
// socket broke, or the server closed it) is recorded instead of ending the
// process: Xlib's I/O error exit handler returns, after which Xlib marks the
// display dead, sends and reads nothing more on it, and its calls on it
// return at once with failure (zero events, no reply), up to XCloseDisplay.
// The port then asks LostDisplayEnd after its calls and posts the end to the
// runner, whose table says what it means.
void RecordLostDisplay(Display* display);

// True once the connection broke (nothing is tried).
bool ConnectionBroke();

// Open while the connection holds. Once it broke, whether the server still
// answers at the display's name (a new connection is tried once, and the
// answer kept): ClientKilled, else ServerGone.
DisplayEnd LostDisplayEnd(Display* display);
