#pragma once

#include <cstdint>
#include <optional>

#include "platform/kit/pixel_rect.h"
#include "platform/kit/running_window.h"
#include "platform/x11/window_manager.h"

// Where a maximized desktop window goes, and keeping it there. Under a
// window manager it asks for the maximized state; a window whose size is
// fixed then has its size fixed at what the window manager granted (its
// frame may reach off the screen), or, where none is granted, is made to
// fill the work area itself. With no window manager it covers the work area
// on its own. The placement starts again whenever a window manager arrives,
// leaves or is replaced. Times are nanoseconds on the port's clock;
// rectangles are pixels on the root window.
class MaximizedPlacement {
 public:
  MaximizedPlacement(const WindowManager& wm, bool fixes_size) : wm_(wm), fixes_size_(fixes_size) {}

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

  const WindowManager& wm_;
  const bool fixes_size_;
  Stage stage_ = Stage::AwaitingMaximize;
  bool area_changed_ = false;  // the work area changed while the window was on its way
  bool refilled_ = false;  // the fill was asked again after the first went unanswered
  bool adopted_ = false;  // started again on the running window
  bool granted_ = false;  // the window manager gave the window its maximized size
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
  // The outer rectangle last acted on, so that one the window manager
  // insists on is not asked again and again.
  PixelRect acted_on_;
};
