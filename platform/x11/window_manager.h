#pragma once

#include <optional>
#include <vector>

#include "platform/kit/pixel_rect.h"
#include "platform/kit/running_window.h"
#include "platform/x11/placement.h"

struct _XDisplay;

// A property of 32-bit items of `window` (at most `most` of them), empty when unset.
std::vector<unsigned long> PropertyLongs(_XDisplay* display, unsigned long window, const char* property,
                                         long most = 64);
// The frame a window manager says it has put (or will put) round `window`
// (_NET_FRAME_EXTENTS), if it has said.
std::optional<WindowFrame> FrameExtents(_XDisplay* display, unsigned long window);

// The screen's monitors, the primary one first: RandR's monitors, else
// Xinerama's screens, else the whole screen as one.
std::vector<PixelRect> Monitors(_XDisplay* display);
// Of `monitors` (the primary first), the one that holds the centre of
// `window`, else the one it overlaps most, else the primary.
PixelRect MonitorOf(const std::vector<PixelRect>& monitors, const PixelRect& window);
// The area windows may cover on `monitor`: the desktop's work area (EWMH
// has one rectangle for all monitors together) within the monitor; the
// whole monitor where none is published or the two do not meet.
PixelRect WorkAreaOn(const PixelRect& monitor, const std::optional<PixelRect>& desktop_area);

// The strip a dock or bar reserves along the screen's edges
// (_NET_WM_STRUT_PARTIAL): its widths from the left, right, top and bottom
// edge of the screen, and the stretch of each edge it covers (first and
// last pixel, on the root).
struct Strut {
  int left = 0, right = 0, top = 0, bottom = 0;
  int left_start_y = 0, left_end_y = 0, right_start_y = 0, right_end_y = 0;
  int top_start_x = 0, top_end_x = 0, bottom_start_x = 0, bottom_end_x = 0;
};
// What is left of `monitor` on a screen of `screen` where `struts` are
// reserved: each strip that reaches into the monitor takes its side off.
PixelRect LessStruts(const PixelRect& monitor, const PixelRect& screen, const std::vector<Strut>& struts);

// What the desktop port asks of an X11 window manager for its window: the
// frame it will put round the window before it is shown, the work area, whether it lets the window be
// maximized, and fixing the window at one size. Positions and sizes are
// pixels on the root window.
class WindowManager final : public PlacementPeer {
 public:
  WindowManager(_XDisplay* display, unsigned long window);

  // A window manager manages the screen.
  bool Present() const override;
  // Both maximized states are in the window manager's _NET_SUPPORTED.
  bool SupportsMaximized() const override;
  // The window manager's check window on the root (_NET_SUPPORTING_WM_CHECK), 0 when none.
  unsigned long CheckWindow() const;

  // The frame the window manager will give the window, asked for before the
  // window is mapped (_NET_REQUEST_FRAME_EXTENTS) and awaited for a short
  // while; false when no answer came.
  bool AskFrame(WindowFrame& frame) const;

  // The area windows may cover on the monitor that holds `window`
  // (_NET_WORKAREA within it, WorkAreaOn; where the window manager
  // publishes none, the monitor less the docks' struts, LessStruts).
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
  std::vector<unsigned long> Longs(unsigned long on, const char* property) const {
    return PropertyLongs(display_, on, property);
  }

  _XDisplay* display_;
  unsigned long window_;
  unsigned long root_;
};
