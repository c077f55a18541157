#pragma once

#include "platform/kit/pixel_rect.h"
#include "platform/kit/running_window.h"
#include "platform/x11/placement.h"

struct _XDisplay;

// The desktop port's client of an X11 window manager (ICCCM and EWMH), for
// its one window: what the window manager says it supports and allows,
// where the window may go, and the requests the port makes of it. None of
// them waits for an answer; answers come as the window's property and
// configure events. Positions and sizes are pixels on the root window.
class WindowManager final : public PlacementPeer {
 public:
  WindowManager(_XDisplay* display, unsigned long window);

  // An EWMH window manager manages the screen (its check window is on the root).
  bool Present() const override;
  // The window manager's check window on the root (_NET_SUPPORTING_WM_CHECK), 0 when none.
  unsigned long CheckWindow() const;
  // Some client, EWMH or not (twm), holds the root's substructure
  // redirection: a window manager decides where windows go.
  static bool RedirectHeld(_XDisplay* display);
  // Both maximized states are in the window manager's _NET_SUPPORTED.
  bool SupportsMaximized() const override;
  // An EWMH window manager runs with the full-screen state in its _NET_SUPPORTED.
  static bool SupportsFullScreen(_XDisplay* display);

  // Asks for the frame the window manager will give the window, before it
  // is mapped (_NET_REQUEST_FRAME_EXTENTS); the answer is a property change
  // of _NET_FRAME_EXTENTS, if it comes.
  void RequestFrame() const;

  PixelRect MonitorOf(const PixelRect& window) const override;
  // The area windows may cover on the monitor that holds `window`
  // (_NET_WORKAREA within it; where the window manager publishes none, the
  // monitor less the docks' struts).
  PixelRect WorkArea(const PixelRect& window) const override;

  // False once the window manager has said which actions it allows the
  // window and maximizing is not among them.
  bool AllowsMaximize() const override;

  // Asks for the client area's size and the window's top-left corner.
  void Place(int x, int y, int client_width, int client_height) const override;
  // Minimum and maximum size hints equal to `width` x `height`: no window
  // manager lets the user resize the window, and none offers to maximize it.
  void FixSize(int width, int height) const override;
  // Takes the fixed size back: the window manager may size the window again.
  void FreeSize() const override;

  // Asks the window manager for the maximized state of the mapped window;
  // `afresh`, taken away first, so that a window manager that takes the
  // window for maximized already works out the maximized size anew.
  void AskMaximized(bool afresh) const override;
  // Asks for the full-screen state of the mapped window; `afresh`, taken
  // away first, so that the window manager places it anew.
  void AskFullScreen(bool afresh = false) const;
  // The window's _NET_WM_STATE has both maximized states.
  bool ReportsMaximized() const override;

  // Asks for the keyboard focus for the window (_NET_ACTIVE_WINDOW), or
  // sets it directly where no EWMH window manager runs.
  void Activate() const;
  // Asks for the window back after it was minimized.
  void Restore() const;

  // Root property changes (the work area, the window manager's check
  // window) come as native events from now on.
  void WatchRoot() const;
  // The native event is a change of the work area.
  bool IsWorkAreaChange(const void* x_event) const;
  // The native event is a window manager arriving, leaving or being replaced.
  bool IsManagerChange(const void* x_event) const;

 private:
  // Asks the window manager to add (or take away) one or two states of the
  // window's _NET_WM_STATE (`second` may be null).
  void SendState(bool add, const char* first, const char* second) const;

  _XDisplay* display_;
  unsigned long window_;
  unsigned long root_;
};
