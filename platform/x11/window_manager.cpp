/*
 * Carries a client window's requests to the X window manager and reads back what the manager says
 * of itself and of that window. Answers come from properties on the root or the window, read
 * afresh at each call, so none is remembered here and two calls in a row may differ. Requests go
 * out as messages to the manager, configure requests or size hints, and return without waiting:
 * whether one was granted shows only in later events and properties. WatchRoot selects the root's
 * property changes, which IsWorkAreaChange and IsManagerChange then pick out of the event stream.
 */
#include "platform/x11/window_manager.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

#include "platform/x11/monitor_geometry.h"
#include "platform/x11/x_errors.h"
#include "platform/x11/x_properties.h"

namespace {

constexpr long kFromApplication = 1;  // the source indication of EWMH requests

}  // namespace

WindowManager::WindowManager(_XDisplay* display, unsigned long window)
    : display_(display), window_(window), root_(DefaultRootWindow(display)) {}

bool WindowManager::Present() const { return CheckWindow() != 0; }

// Zero stands for no window manager, whether the property is missing or holds zero.
unsigned long WindowManager::CheckWindow() const {
  const std::vector<unsigned long> check = PropertyLongs(display_, root_, "_NET_SUPPORTING_WM_CHECK");
  return check.empty() ? 0 : check[0];
}

bool WindowManager::RedirectHeld(_XDisplay* display) {
  // Only one client may select the redirection: asking for it fails where
  // a window manager has it, and is given back at once where none has.
  const Window root_window = DefaultRootWindow(display);
  XWindowAttributes root{};
  XGetWindowAttributes(display, root_window, &root);
  // Errors of earlier requests must arrive before the count is taken, or they would pass for a
  // refusal of the redirection.
  XSync(display, False);
  const unsigned long errors = ErrorLog().errors;
  // A selection replaces this client's whole mask on the root, so the bits it already has are
  // passed along.
  XSelectInput(display, root_window, root.your_event_mask | SubstructureRedirectMask);
  // The refusal comes back asynchronously; only after this round trip does the count tell.
  XSync(display, False);
  const bool held = ErrorLog().errors != errors;
  XSelectInput(display, root_window, root.your_event_mask);
  XSync(display, False);
  // A refusal is an expected answer here, so it is taken out of the count again.
  ErrorLog().errors = errors;
  return held;
}

bool WindowManager::SupportsMaximized() const {
  return Present() && HasBothAtoms(display_, PropertyLongs(display_, root_, "_NET_SUPPORTED", 1024),
                                   "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool WindowManager::SupportsFullScreen(_XDisplay* display) {
  const Window root = DefaultRootWindow(display);
  const std::vector<unsigned long> check = PropertyLongs(display, root, "_NET_SUPPORTING_WM_CHECK");
  return !check.empty() && check[0] != 0 &&
         HasBothAtoms(display, PropertyLongs(display, root, "_NET_SUPPORTED", 1024), "_NET_WM_STATE",
                      "_NET_WM_STATE_FULLSCREEN");
}

void WindowManager::RequestFrame() const {
  if (!Present()) return;
  SendToManager(display_, window_, "_NET_REQUEST_FRAME_EXTENTS", {});
  XFlush(display_);
}

PixelRect WindowManager::MonitorOf(const PixelRect& window) const {
  // The leading colons reach the free function; without them the name would find this member.
  return ::MonitorOf(Monitors(display_), window);
}

PixelRect WindowManager::WorkArea(const PixelRect& window) const {
  // One rectangle per desktop; every desktop of these window managers has the same.
  const std::vector<unsigned long> area = PropertyLongs(display_, root_, "_NET_WORKAREA");
  const PixelRect monitor = MonitorOf(window);
  // With four desktops the property holds sixteen values, of which the first four are used; a
  // short or empty rectangle counts as none published.
  if (area.size() >= 4 && area[2] > 0 && area[3] > 0) {
    return WorkAreaOn(monitor, PixelRect{static_cast<int>(area[0]), static_cast<int>(area[1]),
                                         static_cast<int>(area[2]), static_cast<int>(area[3])});
  }
  // None published (i3, herbstluftwm, awesome): what the docks and bars
  // reserve is left out.
  const PixelRect screen{0, 0, DisplayWidth(display_, DefaultScreen(display_)),
                         DisplayHeight(display_, DefaultScreen(display_))};
  // Struts are measured from the edges of the whole screen, not of a monitor, so both rectangles
  // are needed.
  return LessStruts(monitor, screen, DockStruts(display_));
}

bool WindowManager::AllowsMaximize() const {
  const std::vector<unsigned long> actions = PropertyLongs(display_, window_, "_NET_WM_ALLOWED_ACTIONS");
  if (actions.empty()) return true;  // not said (yet)
  // Both directions must be listed: a window that may only be maximized horizontally counts as not
  // allowed.
  return HasBothAtoms(display_, actions, "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT");
}

// Sizes are raised to at least 1 before the cast: X refuses a zero size, and -4 would turn into
// 4294967292.
void WindowManager::Place(int x, int y, int client_width, int client_height) const {
  // With the north-west gravity of the size hints most window managers put
  // the frame's top-left corner there; some put the client area's
  // (MaximizedPlacement measures which).
  XMoveResizeWindow(display_, window_, x, y, static_cast<unsigned>(std::max(1, client_width)),
                    static_cast<unsigned>(std::max(1, client_height)));
  XFlush(display_);
}

void WindowManager::FixSize(int width, int height) const {
  XSizeHints hints{};
  long supplied = 0;
  // Setting the hints replaces them all, so the present ones are read first and the gravity among
  // them survives. Where there are none, the zeroed structure leaves just the limits set below.
  XGetWMNormalHints(display_, window_, &hints, &supplied);
  hints.flags |= PMinSize | PMaxSize;
  hints.min_width = hints.max_width = std::max(1, width);
  hints.min_height = hints.max_height = std::max(1, height);
  XSetWMNormalHints(display_, window_, &hints);
  XFlush(display_);
}

void WindowManager::FreeSize() const {
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display_, window_, &hints, &supplied);
  // Without their flags the limits left in the structure mean nothing. This drops any minimum and
  // maximum size, not only those FixSize set.
  hints.flags &= ~(PMinSize | PMaxSize);
  XSetWMNormalHints(display_, window_, &hints);
  XFlush(display_);
}

// Both states travel in one message, so the manager can change the two directions together; a null
// second name is sent as 0, no atom.
void WindowManager::SendState(bool add, const char* first, const char* second) const {
  const auto atom = [&](const char* name) { return static_cast<long>(XInternAtom(display_, name, False)); };
  SendToManager(display_, window_, "_NET_WM_STATE",
                {add ? 1 : 0, atom(first), second != nullptr ? atom(second) : 0, kFromApplication, 0});
}

void WindowManager::AskMaximized(bool afresh) const {
  constexpr const char* kVertical = "_NET_WM_STATE_MAXIMIZED_VERT";
  constexpr const char* kHorizontal = "_NET_WM_STATE_MAXIMIZED_HORZ";
  // The removal has to go first: a manager that already lists the states may see nothing to do in
  // a bare request to add them. Afresh, the messages start with 0, then 1.
  if (afresh) SendState(false, kVertical, kHorizontal);
  SendState(true, kVertical, kHorizontal);
  XFlush(display_);
}

void WindowManager::AskFullScreen(bool afresh) const {
  if (afresh) SendState(false, "_NET_WM_STATE_FULLSCREEN", nullptr);
  SendState(true, "_NET_WM_STATE_FULLSCREEN", nullptr);
  XFlush(display_);
}

bool WindowManager::ReportsMaximized() const {
  return HasBothAtoms(display_, PropertyLongs(display_, window_, "_NET_WM_STATE"), "_NET_WM_STATE_MAXIMIZED_VERT",
                      "_NET_WM_STATE_MAXIMIZED_HORZ");
}

void WindowManager::Activate() const {
  if (!Present()) {
    // With no manager to ask, the focus is set directly; X refuses this for a window that is not
    // viewable, so it must be mapped by then.
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    return;
  }
  SendToManager(display_, window_, "_NET_ACTIVE_WINDOW", {kFromApplication, CurrentTime, 0, 0, 0});
}

void WindowManager::Restore() const {
  // Mapping an iconic window asks for it in the normal state again (ICCCM);
  // activating it does so for window managers that go by the newer hints.
  XMapWindow(display_, window_);
  SendToManager(display_, window_, "_NET_ACTIVE_WINDOW", {kFromApplication, CurrentTime, 0, 0, 0});
  XFlush(display_);
}

void WindowManager::WatchRoot() const {
  // Keeps whatever else this connection already selects on the root.
  XWindowAttributes root{};
  XGetWindowAttributes(display_, root_, &root);
  XSelectInput(display_, root_, root.your_event_mask | PropertyChangeMask);
  XFlush(display_);
}

bool WindowManager::IsWorkAreaChange(const void* x_event) const {
  const auto& event = *static_cast<const XEvent*>(x_event);
  // The atom is looked up without being created; if nobody has made it, the lookup gives None,
  // which no property event carries.
  return event.type == PropertyNotify && event.xproperty.window == root_ &&
         event.xproperty.atom == XInternAtom(display_, "_NET_WORKAREA", True);
}

// Deleting the property matches as well as setting it, so a true result covers a manager leaving;
// Present tells which it was.
bool WindowManager::IsManagerChange(const void* x_event) const {
  const auto& event = *static_cast<const XEvent*>(x_event);
  return event.type == PropertyNotify && event.xproperty.window == root_ &&
         event.xproperty.atom == XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
}
