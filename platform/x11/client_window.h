#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// What every top-level window the X port makes tells the window manager and
// answers it, the same for the desktop window and a saver's own window: its
// title (WM_NAME, _NET_WM_NAME), its class (the program's name, instance and
// class alike), its machine and process (WM_CLIENT_MACHINE, _NET_WM_PID),
// and the protocols it takes part in: WM_DELETE_WINDOW (the close command)
// and _NET_WM_PING (answered at once, since a window manager takes a window
// that does not answer for hung).
class ClientWindow {
 public:
  ClientWindow(Display* display, Window window);

  // Sets the properties above, with `hints` (null: none) as its WM_HINTS.
  void Identify(const char* title, const char* program, XWMHints* hints);
  // Handles a client message sent to the window: a ping is answered; true
  // when it was the close command.
  bool CloseAsked(const XClientMessageEvent& event) const;

 private:
  Display* display_;
  Window window_;
  Atom protocols_;
  Atom delete_window_;
  Atom ping_;
};
