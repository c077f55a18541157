#pragma once

#include <cstdint>
#include <optional>

#include "platform/kit/pixel_rect.h"
#include "platform/kit/running_window.h"

// What the placement asks of the window manager and reads back from it
// about the window (WindowManager on X11; a stand-in in the tests).
// Rectangles are pixels on the root window.
class PlacementPeer {
 public:
  // A window manager manages the screen.
  virtual bool Present() const = 0;
  // It says it has maximized states at all (_NET_SUPPORTED).
  virtual bool SupportsMaximized() const = 0;
  // The area windows may cover on the monitor that holds `window` (its
  // centre; the primary monitor where it lies on none).
  virtual PixelRect WorkArea(const PixelRect& window) const = 0;
  // False once the window manager has said which actions it allows the
  // window and maximizing is not among them.
  virtual bool AllowsMaximize() const = 0;
  // The window's state has both maximized states (which may still be the
  // window's own request).
  virtual bool ReportsMaximized() const = 0;
  // Asks for the window's top-left corner at `x`, `y` and its client area
  // at `client_width` x `client_height` (a configure request: the window
  // manager decides where the frame goes).
  virtual void Place(int x, int y, int client_width, int client_height) const = 0;
  // Fixes the client area at one size, or takes the fixed size back.
  virtual void FixSize(int width, int height) const = 0;
  virtual void FreeSize() const = 0;
  // Asks for the maximized state; `afresh`, taken away first.
  virtual void AskMaximized(bool afresh) const = 0;

 protected:
  ~PlacementPeer() = default;
};

// Where a maximized desktop window goes, and keeping it there. Under a
// window manager that has maximized states it asks for one; a window whose
// size is fixed then has its size fixed at what the window manager granted
// (its frame may reach off the screen). A grant is the state supported, in
// the window's state and seen in its size: a state the window manager
// leaves as the window asked for it grants nothing. Where none is granted
// the window is made to fill the work area itself; where the window manager
// puts it elsewhere than asked (the client area, not the frame, at the
// corner asked for), the offset it applied is taken off once. With no window manager it covers the work area
// on its own. The placement starts again whenever a window manager arrives,
// leaves or is replaced. Times are nanoseconds on the port's clock;
// rectangles are pixels on the root window.
class MaximizedPlacement {
 public:
  MaximizedPlacement(const PlacementPeer& wm, bool fixes_size) : wm_(wm), fixes_size_(fixes_size) {}

  // Starts the placement when the window is first mapped. `reference` is
  // the client size the window had before the maximized state was asked
  // for: a client area of another size is the maximize arriving.
  void Start(std::int64_t now, int reference_width, int reference_height);
  // Starts it again on the running window, when a window manager arrives,
  // leaves or is replaced, or the work area changes. A window manager
  // adopting the window may first fit it to the screen, then maximize it:
  // a new size must stay a while before it is taken for the maximized one.
  void Restart(std::int64_t now, int reference_width, int reference_height);

  // The window's client area and frame as the port last saw them.
  void Seen(std::int64_t now, const PixelRect& client, const WindowFrame& frame);

  // Takes the steps that are due; true once the window has its place.
  bool Settle(std::int64_t now);
  // The window has the size it is to be shown at (its place may still be
  // corrected): its first frame can be drawn.
  bool HasSize() const;
  // When Settle must be called again if no event comes first.
  std::optional<std::int64_t> Deadline() const;

  // A fixed window is put back when it has left its place (a window manager
  // that drops the maximized state moves it to its restore position; the
  // frame may change with the state).
  void Keep(std::int64_t now);
  // The work area changed: a fixed window is placed again.
  void WorkAreaChanged(std::int64_t now);

 private:
  // AwaitingReturn: a granted window whose maximized state was taken away,
  // asked for again.
  enum class Stage { AwaitingMaximize, AwaitingFill, AwaitingReturn, Fixed };

  void Begin(std::int64_t now, int reference_width, int reference_height, bool adopted);
  PixelRect Outer() const;
  void FillWorkArea();
  // How long a maximize may take to come.
  std::int64_t MaximizeWait() const;

  const PlacementPeer& wm_;
  const bool fixes_size_;
  Stage stage_ = Stage::AwaitingMaximize;
  bool area_changed_ = false;  // the work area changed while the window was on its way
  bool refilled_ = false;  // the fill was asked again after the first went unanswered
  bool adopted_ = false;  // started again on the running window
  bool granted_ = false;  // the window manager gave the window its maximized size
  bool corrected_ = false;  // the fill was asked again, offset by where the first went
  // The window's maximized state, where it has one, is older than the last
  // fill: the window manager left it as asked, it maximized nothing.
  bool state_as_asked_ = false;
  // What the window manager did to the corner last asked for: the outer
  // top-left corner where it put the window, less the one that was wanted.
  int offset_x_ = 0;
  int offset_y_ = 0;
  int reference_width_ = 0;
  int reference_height_ = 0;
  std::int64_t started_at_ = 0;
  std::int64_t fill_asked_at_ = 0;
  std::int64_t resized_at_ = 0;  // when the client area last changed size
  PixelRect client_;
  WindowFrame frame_;
  PixelRect work_area_;
  // Where the outer rectangle, frame included, belongs once fixed.
  PixelRect target_;
  // The last fill asked for: the corner and the client area's size.
  PixelRect asked_;
  // The outer rectangle last acted on, so that one the window manager
  // insists on is not asked again and again.
  PixelRect acted_on_;
};
