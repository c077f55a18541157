/*
 * Reads window properties as lists of longs and sends client messages to the root window. A
 * property that is unset, unreadable or not of 32-bit items comes back as an empty list, so
 * callers cannot tell these cases apart. Reading waits for the server's reply; the message is only
 * queued until the connection is flushed.
 */
#include "platform/x11/x_properties.h"

#include <X11/Xlib.h>

#include <algorithm>

std::vector<unsigned long> PropertyLongs(_XDisplay* display, unsigned long on, const char* property, long most) {
  std::vector<unsigned long> values;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, on, XInternAtom(display, property, False), 0, most, False, AnyPropertyType, &type,
                         &format, &count, &left, &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib hands 32-bit items over as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  // Xlib may allocate data even when the format is not the wanted one, so it is freed outside the
  // check.
  if (data != nullptr) XFree(data);
  return values;
}

std::optional<WindowFrame> FrameExtents(_XDisplay* display, unsigned long window) {
  // Left, right, top, bottom.
  const std::vector<unsigned long> extents = PropertyLongs(display, window, "_NET_FRAME_EXTENTS");
  if (extents.size() < 4) return std::nullopt;
  // The middle two items change places: 1, 2, 30, 4 becomes 1, 30, 2, 4.
  return WindowFrame{static_cast<int>(extents[0]), static_cast<int>(extents[2]), static_cast<int>(extents[1]),
                     static_cast<int>(extents[3])};
}

bool HasBothAtoms(_XDisplay* display, const std::vector<unsigned long>& atoms, const char* first, const char* second) {
  const auto has = [&](const char* name) {
    // True looks the atom up without creating it; a name nobody has interned gives None and cannot
    // be in the list.
    const Atom atom = XInternAtom(display, name, True);
    return atom != None && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
  };
  return has(first) && has(second);
}

void SendToManager(_XDisplay* display, unsigned long window, const char* type, const std::array<long, 5>& data) {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, type, False);
  message.xclient.format = 32;
  std::copy(data.begin(), data.end(), message.xclient.data.l);
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
}
