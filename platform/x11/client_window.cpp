/*
 * Publishes a window's identity and supported protocols as X properties, then recognises the
 * window manager's messages about those protocols. The constructor interns the atoms that Identify
 * announces and CloseAsked compares with, so both work from the same values.
 */
#include "platform/x11/client_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>

ClientWindow::ClientWindow(Display* display, Window window)
    : display_(display),
      window_(window),
      protocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      delete_window_(XInternAtom(display, "WM_DELETE_WINDOW", False)),
      ping_(XInternAtom(display, "_NET_WM_PING", False)) {}

void ClientWindow::Identify(const char* title, const char* program, XWMHints* hints) {
  XTextProperty name{};
  char* text = const_cast<char*>(title);
  XStringListToTextProperty(&text, 1, &name);
  XClassHint class_hint{const_cast<char*>(program), const_cast<char*>(program)};
  // Also WM_CLIENT_MACHINE, from the host name.
  XSetWMProperties(display_, window_, &name, &name, nullptr, 0, nullptr, hints, &class_hint);
  if (name.value != nullptr) XFree(name.value);
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                  XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
  Atom protocols[2] = {delete_window_, ping_};
  XSetWMProtocols(display_, window_, protocols, 2);
  // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the pid is
  // widened first.
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
}

bool ClientWindow::CloseAsked(const XClientMessageEvent& event) const {
  if (event.window != window_ || event.message_type != protocols_ || event.format != 32) return false;
  const auto protocol = static_cast<Atom>(event.data.l[0]);
  // The answer is the ping itself with only its window changed to the root, sent there under the
  // masks a window manager selects. The result is still false, since a ping is no close command.
  if (protocol == ping_) {
    XEvent pong{};
    pong.xclient = event;
    pong.xclient.window = DefaultRootWindow(display_);
    XSendEvent(display_, pong.xclient.window, False, SubstructureRedirectMask | SubstructureNotifyMask, &pong);
  }
  return protocol == delete_window_;
}
