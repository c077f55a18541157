/*
 * Turns what happens to a window into calls on its form and keeps canvas and timer in step. Load,
 * activation, ticks and keys each run a handler, then AfterHandler, which restarts the schedule if
 * the interval was assigned. Exposure, size and scale changes only update the canvas or flags;
 * WantsPresent then says whether to show it, and Presented must follow once it is shown.
 */
#include "platform/kit/event_driver.h"


#include "platform/form/system_colors.h"

EventDriver::EventDriver(Form& form, int width, int height, double twips_per_pixel, PixelMemory* memory)
    : form_(form), window_(width, height, ResolveColor(form.BackColor()), twips_per_pixel, memory) {
  window_.AttachTo(form_);
  window_.dc.pen = ResolveColor(form.ForeColor());
  window_.dc.brush = ResolveColor(form.FillColor());
  window_.dc.hollow_brush = form.Properties().fill_style == FillStyle::Transparent;
}

EventDriver::~EventDriver() { RunningWindow::Detach(form_); }

void EventDriver::Load(std::int64_t now) {
  // A timer that has an interval at design time ticks from load on.
  timer_changes_seen_ = form_.FormTimer().Changes();
  schedule_.Start(now, form_.FormTimer().Ticking() ? form_.FormTimer().Interval() : 0);
  form_.Load();
  AfterHandler(now);
}

void EventDriver::ActivateOnFirstShow(std::int64_t now) {
  if (activated_ || window_.unload_requested) return;
  // Set before the handler runs, so a nested call cannot activate the form twice.
  activated_ = true;
  form_.Activate();
  AfterHandler(now);
}

std::optional<std::int64_t> EventDriver::NextTick() const {
  if (!schedule_.Running()) return std::nullopt;
  return schedule_.NextTick();
}

bool EventDriver::TickIfDue(std::int64_t now) {
  // Unload is tested first, so a closing window takes no tick from the schedule.
  if (window_.unload_requested || !schedule_.TakeDueTick(now)) return false;
  form_.Timer();
  AfterHandler(now);
  return true;
}

void EventDriver::KeyDown(int key_code, int shift, std::int64_t now) {
  if (window_.unload_requested) return;
  form_.KeyDown(key_code, shift);
  AfterHandler(now);
}

void EventDriver::Exposed(const PixelRect& rect) {
  Canvas& canvas = window_.canvas;
  const PixelRect area = Intersection(rect, canvas.Bounds());
  if (!form_.Properties().auto_redraw) canvas.FillRect(area, ResolveColor(form_.BackColor()));
  // FillRect records only pixels whose value changed, so the whole exposed area is added for
  // showing again.
  canvas.Dirty().Add(area);
  window_.refresh_requested = true;
}

void EventDriver::Resized(int width, int height) {
  Canvas& canvas = window_.canvas;
  if (width == canvas.Width() && height == canvas.Height()) return;
  canvas.Resize(width, height, ResolveColor(form_.BackColor()));
  window_.refresh_requested = true;
}

void EventDriver::Rescaled(double twips_per_pixel) {
  if (twips_per_pixel == window_.twips_per_pixel) return;
  window_.twips_per_pixel = twips_per_pixel;
  // The picture stays as it is until RepaintIfRescaled clears it to the background.
  rescaled_ = true;
}

void EventDriver::RepaintIfRescaled() {
  if (!rescaled_) return;
  rescaled_ = false;
  Canvas& canvas = window_.canvas;
  canvas.FillRect(canvas.Bounds(), ResolveColor(form_.BackColor()));
  canvas.Dirty().Add(canvas.Bounds());
  window_.refresh_requested = true;
}

bool EventDriver::WantsPresent() const {
  if (window_.canvas.Dirty().Empty()) return false;
  return !form_.Properties().auto_redraw || window_.refresh_requested;
}

void EventDriver::Presented() {
  window_.canvas.Dirty().Clear();
  window_.refresh_requested = false;
}

void EventDriver::AfterHandler(std::int64_t now) {
  TimerControl& timer = form_.FormTimer();
  // Assignments are counted, not values compared: setting 50 over 50 still restarts the count from
  // now, and two assignments in one handler restart it once, with the last value.
  if (timer.Changes() == timer_changes_seen_) return;
  timer_changes_seen_ = timer.Changes();
  schedule_.Start(now, timer.Ticking() ? timer.Interval() : 0);
}
