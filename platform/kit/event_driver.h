#pragma once

#include <cstdint>
#include <optional>

#include "platform/form/form.h"
#include "platform/kit/running_window.h"
#include "platform/kit/tick_schedule.h"

// Delivers a form's events in a fixed order and keeps the state every
// backend shares: Load before the window is shown,
// Activate once when it first is, Timer ticks paced by the timer control,
// and the repaint rules of the property table. A backend only turns its
// native events into these calls and shows the canvas when asked.
// Times are a steady clock's nanoseconds.
class EventDriver {
 public:
  // `memory`: where the canvas keeps its pixels, if a port lends some.
  EventDriver(Form& form, int width, int height, double twips_per_pixel, PixelMemory* memory = nullptr);
  ~EventDriver();
  EventDriver(const EventDriver&) = delete;
  EventDriver& operator=(const EventDriver&) = delete;

  RunningWindow& Window() { return window_; }
  const Canvas& TheCanvas() const { return window_.canvas; }

  void Load(std::int64_t now);
  // The window is on screen: raises Activate the first time only.
  void ActivateOnFirstShow(std::int64_t now);
  bool Activated() const { return activated_; }

  // When the next tick is due, if the timer is ticking.
  std::optional<std::int64_t> NextTick() const;
  // Raises Timer if a tick is due at `now`; true if it did.
  bool TickIfDue(std::int64_t now);

  // Raises KeyDown (the runner decides which keys count).
  void KeyDown(int key_code, int shift, std::int64_t now);
  // Part of the window was uncovered: without a persistent image it shows
  // the background colour, with one it is painted from the image.
  void Exposed(const PixelRect& rect);
  // The drawing area has a new size in pixels.
  void Resized(int width, int height);
  // A pixel counts `twips_per_pixel` twips from now on (another scale or
  // DPI). A new value makes it a new drawing area, as a new size does: the
  // form's shapes in twips fall on other pixels now, so what it drew stays
  // nowhere. The canvas is painted whole in BackColor by
  // RepaintIfRescaled, once it may be drawn.
  void Rescaled(double twips_per_pixel);
  void RepaintIfRescaled();

  bool UnloadRequested() const { return window_.unload_requested; }
  // True when the canvas has changes to be shown now: at once without a
  // persistent image, after Refresh (or a repaint) with one.
  bool WantsPresent() const;
  // The backend has shown every dirty rectangle.
  void Presented();

 private:
  // After every handler: a changed timer interval restarts the schedule.
  void AfterHandler(std::int64_t now);

  Form& form_;
  RunningWindow window_;
  TickSchedule schedule_;
  unsigned timer_changes_seen_ = 0;
  bool activated_ = false;
  bool rescaled_ = false;  // the canvas awaits its repaint at a new scale
};
