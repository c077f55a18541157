#pragma once

#include <optional>
#include <vector>

#include "platform/kit/running_window.h"
#include "platform/kit/pixel_rect.h"

struct _XDisplay;

// A property of 32-bit items of `window` (at most 64 of them), empty when unset.
std::vector<unsigned long> PropertyLongs(_XDisplay* display, unsigned long window, const char* property);
// The frame a window manager says it has put (or will put) round `window`
// (_NET_FRAME_EXTENTS), if it has said.
std::optional<WindowFrame> FrameExtents(_XDisplay* display, unsigned long window);

// What the desktop port asks of an X11 window manager for its window: the
// frame it will put round the window before it is shown, the work area, whether it lets the window be
// maximized, and fixing the window at one size. Positions and sizes are
// pixels on the root window.
class WindowManager {
 public:
  WindowManager(_XDisplay* display, unsigned long window);

  // A window manager manages the screen.
  bool Present() const;
  // The window manager's check window on the root (_NET_SUPPORTING_WM_CHECK), 0 when none.
  unsigned long CheckWindow() const;

  // The frame the window manager will give the window, asked for before the
  // window is mapped (_NET_REQUEST_FRAME_EXTENTS) and awaited for a short
  // while; false when no answer came.
  bool AskFrame(WindowFrame& frame) const;

  // The area windows may cover (_NET_WORKAREA), else the whole screen.
  PixelRect WorkArea() const;

  // False once the window manager has said which actions it allows the
  // window and maximizing is not among them.
  bool AllowsMaximize() const;

  // Sets the client area's size and the outer top-left corner.
  void Place(int outer_x, int outer_y, int client_width, int client_height) const;
  // Minimum and maximum size hints equal to `width` x `height`: no window
  // manager lets the user resize the window, and none offers to maximize it.
  void FixSize(int width, int height) const;

  // Takes the fixed size back: the window manager may size the window again.
  void FreeSize() const;

  // Asks the window manager for the maximized state of the mapped window;
  // `afresh`, taken away first, so that a window manager that takes the
  // window for maximized already works out the maximized size anew.
  void AskMaximized(bool afresh) const;
  // Asks for the full-screen state of the mapped window.
  void AskFullScreen() const;
  // The window's _NET_WM_STATE has both maximized states.
  bool ReportsMaximized() const;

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
