/*
 * Talks to the window manager through properties, client messages and configure requests, and
 * works out the area a window may cover. Requests return without waiting for an outcome, except
 * AskFrame, which polls for its answer; callers learn the rest by reading the state back later.
 * WorkArea picks the monitor under the window, then cuts it down by the published desktop area or,
 * failing that, by struts gathered from the window tree. Once WatchRoot has selected property
 * events on the root, the two event tests at the end tell which of them call for a new placement.
 */
#include "platform/x11/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// How long the window manager may take to say what frame it will add.
constexpr auto kFrameAnswerWait = std::chrono::milliseconds(300);
// Each poll is a round trip to the server; 300 ms at 5 ms a sleep allows about 60 of them.
constexpr auto kFrameAnswerPoll = std::chrono::milliseconds(5);

}  // namespace

WindowManager::WindowManager(_XDisplay* display, unsigned long window)
    : display_(display), window_(window), root_(DefaultRootWindow(display)) {}

// Reads at most `most` 32-bit items of a property and cuts off the rest. A missing property,
// another format and a failed request all give an empty list, so callers test the size before
// indexing. The property's type is not checked: atoms, window ids and numbers all come back as
// longs.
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
    // `count` is in items, not bytes: where a long has 8 bytes, four items fill 32 bytes of
    // `data`.
    values.assign(items, items + count);
  }
  // Outside the test above, because a property of format 8 or 16 also comes with a buffer to free.
  if (data != nullptr) XFree(data);
  return values;
}

// No value means that no frame has been announced, which differs from an announced frame of four
// zeros.
std::optional<WindowFrame> FrameExtents(_XDisplay* display, unsigned long window) {
  // Left, right, top, bottom.
  const std::vector<unsigned long> extents = PropertyLongs(display, window, "_NET_FRAME_EXTENTS");
  if (extents.size() < 4) return std::nullopt;
  // The middle two change places: extents 5, 6, 30, 7 (left, right, top, bottom) are passed on as
  // 5, 30, 6, 7.
  return WindowFrame{static_cast<int>(extents[0]), static_cast<int>(extents[2]), static_cast<int>(extents[1]),
                     static_cast<int>(extents[3])};
}

bool WindowManager::Present() const { return CheckWindow() != 0; }

// X never gives a window the id 0, so 0 can stand for no window manager.
unsigned long WindowManager::CheckWindow() const {
  const std::vector<unsigned long> check = Longs(root_, "_NET_SUPPORTING_WM_CHECK");
  return check.empty() ? 0 : check[0];
}

// Blocks the caller for up to kFrameAnswerWait. `frame` is written only when the result is true,
// so a caller's default survives a missing answer.
bool WindowManager::AskFrame(WindowFrame& frame) const {
  // With nobody to answer, the whole wait would be spent for nothing.
  if (!Present()) return false;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window_;
  request.xclient.message_type = XInternAtom(display_, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  // Sent to the root with these masks, the message reaches the client that redirects the root's
  // children, which is the window manager.
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display_);
  const auto deadline = std::chrono::steady_clock::now() + kFrameAnswerWait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (const auto extents = FrameExtents(display_, window_)) {
      frame = *extents;
      return true;
    }
    std::this_thread::sleep_for(kFrameAnswerPoll);
  }
  return false;
}

// The list is never empty, and a primary monitor reported by RandR comes first; MonitorOf falls
// back on that first entry.
std::vector<PixelRect> Monitors(_XDisplay* display) {
  std::vector<PixelRect> monitors;
  const Window root = DefaultRootWindow(display);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  // RandR 1.5's monitors: the outputs, or what `xrandr --setmonitor` made.
  if (XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
      (major > 1 || (major == 1 && minor >= 5))) {
    int count = 0;
    if (XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count)) {
      for (int i = 0; i < count; ++i) {
        const PixelRect monitor{info[i].x, info[i].y, info[i].width, info[i].height};
        if (monitor.Empty()) continue;
        if (info[i].primary) {
          monitors.insert(monitors.begin(), monitor);
        } else {
          monitors.push_back(monitor);
        }
      }
      XRRFreeMonitors(info);
    }
  }
  // Also tried when RandR is recent enough but listed no usable monitor. Xinerama marks no
  // primary, so the server's order stands.
  if (monitors.empty() && XineramaQueryExtension(display, &event_base, &error_base) && XineramaIsActive(display)) {
    int count = 0;
    if (XineramaScreenInfo* screens = XineramaQueryScreens(display, &count)) {
      for (int i = 0; i < count; ++i) {
        const PixelRect monitor{screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height};
        if (!monitor.Empty()) monitors.push_back(monitor);
      }
      XFree(screens);
    }
  }
  if (monitors.empty()) {
    monitors.push_back({0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))});
  }
  return monitors;
}

// Edges are half-open: with two monitors 1920 wide side by side, a centre at x = 1920 belongs to
// the right one only.
PixelRect MonitorOf(const std::vector<PixelRect>& monitors, const PixelRect& window) {
  if (monitors.empty()) return {};
  const int centre_x = window.x + window.width / 2;
  const int centre_y = window.y + window.height / 2;
  for (const PixelRect& monitor : monitors) {
    if (centre_x >= monitor.x && centre_x < monitor.Right() && centre_y >= monitor.y && centre_y < monitor.Bottom()) {
      return monitor;
    }
  }
  const PixelRect* most = &monitors.front();
  for (const PixelRect& monitor : monitors) {
    // Only a strictly larger overlap replaces the choice, so on a tie, or with no overlap
    // anywhere, the earlier monitor stays, starting with the first.
    if (Intersection(monitor, window).Area() > Intersection(*most, window).Area()) most = &monitor;
  }
  return *most;
}

// The desktop area spans all monitors, so it is cut to one: a monitor at 1920,0 of 1920x1080 and
// an area at 0,30 of 3840x1050 give 1920,30 of 1920x1050.
PixelRect WorkAreaOn(const PixelRect& monitor, const std::optional<PixelRect>& desktop_area) {
  if (!desktop_area) return monitor;
  const PixelRect area = Intersection(monitor, *desktop_area);
  return area.Empty() ? monitor : area;
}

// Struts are measured from the edges of the whole screen, not of the monitor. Taking the furthest
// edge rather than a sum keeps panels along one edge from adding up: top struts of 30 and 24 move
// the top to 30, not 54.
PixelRect LessStruts(const PixelRect& monitor, const PixelRect& screen, const std::vector<Strut>& struts) {
  int left = monitor.x, top = monitor.y, right = monitor.Right(), bottom = monitor.Bottom();
  // Whether the stretch [start, end] of an edge meets [low, high).
  const auto meets = [](int start, int end, int low, int high) { return start < high && end >= low; };
  for (const Strut& strut : struts) {
    if (strut.left > 0 && meets(strut.left_start_y, strut.left_end_y, monitor.y, monitor.Bottom())) {
      left = std::max(left, screen.x + strut.left);
    }
    if (strut.right > 0 && meets(strut.right_start_y, strut.right_end_y, monitor.y, monitor.Bottom())) {
      right = std::min(right, screen.Right() - strut.right);
    }
    // A top strut over x 0 to 1919 misses a monitor that starts at 1920, since its end lies below
    // `low`; the neighbour's panel costs it nothing.
    if (strut.top > 0 && meets(strut.top_start_x, strut.top_end_x, monitor.x, monitor.Right())) {
      top = std::max(top, screen.y + strut.top);
    }
    if (strut.bottom > 0 && meets(strut.bottom_start_x, strut.bottom_end_x, monitor.x, monitor.Right())) {
      // On a screen 1440 high, a strut of 40 puts the limit at 1400, so a monitor ending at 1080
      // loses nothing.
      bottom = std::min(bottom, screen.Bottom() - strut.bottom);
    }
  }
  const PixelRect area{left, top, right - left, bottom - top};
  // A left strut of 1920 on a monitor from 0 to 1920 leaves no width; the monitor is then used
  // whole, so callers get an area they can fill.
  return area.Empty() ? monitor : area;
}

namespace {

// The struts of the viewable windows on the root and one level below (a
// window manager may reparent a dock, as i3 does).
void CollectStruts(Display* display, Window parent, int depth, int screen_width, int screen_height,
                   std::vector<Strut>& struts) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    // A child may vanish after the tree was read, and a hidden panel reserves nothing.
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
    std::vector<unsigned long> values = PropertyLongs(display, children[i], "_NET_WM_STRUT_PARTIAL");
    if (values.size() < 12) {
      values = PropertyLongs(display, children[i], "_NET_WM_STRUT");
      if (values.size() >= 4) {
        // The older property: each strip along the whole edge.
        values.resize(4);
        // Start and end for left, right, top and bottom in turn, ends inclusive: a 1920x1080
        // screen gives 0, 1079, 0, 1079, 0, 1919, 0, 1919.
        values.insert(values.end(), {0, static_cast<unsigned long>(screen_height - 1), 0,
                                     static_cast<unsigned long>(screen_height - 1), 0,
                                     static_cast<unsigned long>(screen_width - 1), 0,
                                     static_cast<unsigned long>(screen_width - 1)});
      }
    }
    if (values.size() >= 12) {
      const auto at = [&](int index) { return static_cast<int>(values[index]); };
      struts.push_back({at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11)});
    }
    // WorkArea starts with depth 2: the root's children are read, then their children, and the
    // descent stops there.
    if (depth > 1) CollectStruts(display, children[i], depth - 1, screen_width, screen_height, struts);
  }
  if (children != nullptr) XFree(children);
}

}  // namespace

PixelRect WindowManager::WorkArea(const PixelRect& window) const {
  // One rectangle per desktop; every desktop of these window managers has the same.
  const std::vector<unsigned long> area = Longs(root_, "_NET_WORKAREA");
  const PixelRect monitor = MonitorOf(Monitors(display_), window);
  // A published area without width or height counts as none, and the struts decide instead.
  if (area.size() >= 4 && area[2] > 0 && area[3] > 0) {
    return WorkAreaOn(monitor, PixelRect{static_cast<int>(area[0]), static_cast<int>(area[1]),
                                         static_cast<int>(area[2]), static_cast<int>(area[3])});
  }
  // None published (i3, herbstluftwm, awesome): what the docks and bars
  // reserve is left out.
  const int width = DisplayWidth(display_, DefaultScreen(display_));
  const int height = DisplayHeight(display_, DefaultScreen(display_));
  std::vector<Strut> struts;
  CollectStruts(display_, root_, 2, width, height, struts);
  return LessStruts(monitor, {0, 0, width, height}, struts);
}

bool WindowManager::SupportsMaximized() const {
  if (!Present()) return false;
  // The list names every hint the window manager supports, so a generous limit is passed; an atom
  // cut off would read as unsupported.
  const std::vector<unsigned long> supported = PropertyLongs(display_, root_, "_NET_SUPPORTED", 1024);
  const unsigned long vertical = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const unsigned long horizontal = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  return std::find(supported.begin(), supported.end(), vertical) != supported.end() &&
         std::find(supported.begin(), supported.end(), horizontal) != supported.end();
}

bool WindowManager::AllowsMaximize() const {
  const std::vector<unsigned long> actions = Longs(window_, "_NET_WM_ALLOWED_ACTIONS");
  // Silence counts as permission, so MaximizedPlacement goes on waiting for a maximize until its
  // time runs out instead of filling the work area at once.
  if (actions.empty()) return true;  // not said (yet)
  const unsigned long horizontal = XInternAtom(display_, "_NET_WM_ACTION_MAXIMIZE_HORZ", False);
  const unsigned long vertical = XInternAtom(display_, "_NET_WM_ACTION_MAXIMIZE_VERT", False);
  return std::find(actions.begin(), actions.end(), horizontal) != actions.end() &&
         std::find(actions.begin(), actions.end(), vertical) != actions.end();
}

void WindowManager::Place(int x, int y, int client_width, int client_height) const {
  // With the north-west gravity of the size hints most window managers put
  // the frame's top-left corner there; some put the client area's
  // (MaximizedPlacement measures which).
  XMoveResizeWindow(display_, window_, x, y, static_cast<unsigned>(std::max(1, client_width)),
                    static_cast<unsigned>(std::max(1, client_height)));
  XFlush(display_);
}

// Equal minimum and maximum sizes keep the window from being resized. The hints are read first and
// written back whole, because setting them replaces the property and would otherwise drop the
// gravity and the rest.
void WindowManager::FixSize(int width, int height) const {
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display_, window_, &hints, &supplied);
  hints.flags |= PMinSize | PMaxSize;
  // Same lower limit as in Place, so the fixed size and the requested one agree even when the
  // frame is larger than the work area: a height of 20 - 30 = -10 becomes 1 in both.
  hints.min_width = hints.max_width = std::max(1, width);
  hints.min_height = hints.max_height = std::max(1, height);
  XSetWMNormalHints(display_, window_, &hints);
  XFlush(display_);
}

void WindowManager::FreeSize() const {
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display_, window_, &hints, &supplied);
  // Clearing the flags is enough: the old minimum and maximum may stay in the structure, but count
  // for nothing without them.
  hints.flags &= ~(PMinSize | PMaxSize);
  XSetWMNormalHints(display_, window_, &hints);
  XFlush(display_);
}

// Names up to two states in one message, so that both maximized directions can change together. It
// does not flush; the callers do so after their last message.
void WindowManager::SendState(bool add, const char* first, const char* second) const {
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window_;
  request.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = add ? 1 : 0;
  request.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, first, False));
  request.xclient.data.l[2] = second != nullptr ? static_cast<long>(XInternAtom(display_, second, False)) : 0;
  request.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

void WindowManager::AskMaximized(bool afresh) const {
  constexpr const char* kVertical = "_NET_WM_STATE_MAXIMIZED_VERT";
  constexpr const char* kHorizontal = "_NET_WM_STATE_MAXIMIZED_HORZ";
  // A window manager that already holds the state may ignore a request to add it. Removing it
  // first makes the addition a real change; messages from one connection arrive in the order sent.
  if (afresh) SendState(false, kVertical, kHorizontal);
  SendState(true, kVertical, kHorizontal);
  XFlush(display_);
}

void WindowManager::AskFullScreen(bool afresh) const {
  if (afresh) SendState(false, "_NET_WM_STATE_FULLSCREEN", nullptr);
  SendState(true, "_NET_WM_STATE_FULLSCREEN", nullptr);
  XFlush(display_);
}

// Both directions are needed: a window maximized only vertically does not count.
bool WindowManager::ReportsMaximized() const {
  const std::vector<unsigned long> states = Longs(window_, "_NET_WM_STATE");
  const unsigned long vertical = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const unsigned long horizontal = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  return std::find(states.begin(), states.end(), vertical) != states.end() &&
         std::find(states.begin(), states.end(), horizontal) != states.end();
}

void WindowManager::Restore() const {
  // Mapping an iconic window asks for it in the normal state again (ICCCM);
  // activating it does so for window managers that go by the newer hints.
  XMapWindow(display_, window_);
  XEvent activate{};
  activate.xclient.type = ClientMessage;
  activate.xclient.window = window_;
  activate.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  activate.xclient.format = 32;
  activate.xclient.data.l[0] = 1;  // from an application
  // The timestamp and the currently active window stay zero in the message, so neither is claimed.
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &activate);
  XFlush(display_);
}

void WindowManager::WatchRoot() const {
  // Keeps whatever else this connection already selects on the root.
  XWindowAttributes root{};
  XGetWindowAttributes(display_, root_, &root);
  // XSelectInput replaces this connection's mask instead of adding to it, hence the union with the
  // old one. Calling this again changes nothing.
  XSelectInput(display_, root_, root.your_event_mask | PropertyChangeMask);
  XFlush(display_);
}

// `x_event` must point to an XEvent. The atom is looked up without creating it: if nobody has
// interned the name, the lookup gives None, which no property event carries.
bool WindowManager::IsWorkAreaChange(const void* x_event) const {
  const auto& event = *static_cast<const XEvent*>(x_event);
  return event.type == PropertyNotify && event.xproperty.window == root_ &&
         event.xproperty.atom == XInternAtom(display_, "_NET_WORKAREA", True);
}

// Setting and deleting the property both raise this event, so a window manager's arrival and its
// removal of the property both count.
bool WindowManager::IsManagerChange(const void* x_event) const {
  const auto& event = *static_cast<const XEvent*>(x_event);
  return event.type == PropertyNotify && event.xproperty.window == root_ &&
         event.xproperty.atom == XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
}
