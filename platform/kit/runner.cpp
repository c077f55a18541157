#include "platform/kit/runner.h"

#include <algorithm>
#include <cstdio>
#include <new>

std::optional<std::size_t> Runner::AddWindow(Form& form, int width, int height, double twips_per_pixel,
                                             PixelMemory* memory) {
  if (ended_) return std::nullopt;
  try {
    windows_.push_back(std::make_unique<Window>(form, width, height, twips_per_pixel, memory));
  } catch (const std::bad_alloc&) {
    MemoryRefused(width, height);
    return std::nullopt;
  }
  const std::size_t window = windows_.size() - 1;
  port_.CanvasMade(window, windows_[window]->driver.Window().canvas);
  if (started_) {
    windows_[window]->driver.Load(port_.Now());
    EndIfUnloaded(window);
    if (!ended_) port_.Show(window);
  }
  return window;
}

void Runner::EndIfUnloaded(std::size_t window) {
  // The programs have one window each (a saver one per monitor): when one
  // unloads, the program is over.
  if (windows_[window]->driver.UnloadRequested()) End(0);
}

bool Runner::ApplyWaitingExposes(std::size_t window) {
  Window& w = *windows_[window];
  if (!port_.CanDraw(window)) return false;
  // A new scale first: an expose that waited with it is inside the repaint.
  w.driver.RepaintIfRescaled();
  if (!w.pending_expose.Empty()) {
    w.driver.Exposed(w.pending_expose);
    w.pending_expose = {};
  }
  return true;
}

bool Runner::Start() {
  started_ = true;
  if (ended_) return false;
  const std::int64_t now = port_.Now();
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    windows_[i]->driver.Load(now);
    EndIfUnloaded(i);
    if (ended_) return false;
  }
  for (std::size_t i = 0; i < windows_.size() && !ended_; ++i) port_.Show(i);
  return !ended_;
}

int Runner::Run() {
  if (Start()) {
    while (!ended_) {
      port_.Deliver(*this);
      EndIfFocusLeft();
      if (ended_) break;
      Step();
      if (ended_) break;
      port_.Wait(NextDeadline());
    }
  }
  if (!failure_.empty()) std::fprintf(stderr, "%s: %s\n", program_, failure_.c_str());
  return status_;
}

bool Runner::TickDue() {
  bool ticked = false;
  for (std::size_t i = 0; i < windows_.size() && !ended_; ++i) {
    Window& w = *windows_[i];
    if (w.gone || !ApplyWaitingExposes(i)) continue;
    // A window shown once must have been activated before its ticks run;
    // one not yet on screen ticks too (a timer runs from Load), unseen.
    if (w.on_screen && !w.driver.Activated()) w.driver.ActivateOnFirstShow(port_.Now());
    ticked |= w.driver.TickIfDue(port_.Now());
    EndIfUnloaded(i);
  }
  return ticked;
}

void Runner::PresentWindow(std::size_t window) {
  Window& w = *windows_[window];
  // While the server still reads the canvas, what changed waits: it is sent
  // with the next present, which the server's answer wakes.
  if (!w.on_screen || w.gone || !port_.CanDraw(window)) return;
  if (!port_.FrameWanted(window)) return;
  if (w.driver.WantsPresent()) {
    port_.Present(window, w.driver.TheCanvas(),
                  w.plan.Plan(w.driver.TheCanvas().Dirty(), port_.MostRectangles(window)));
    w.driver.Presented();
  } else if (port_.FrameWaiting(window)) {
    static const std::vector<PixelRect> kNothingNew;
    port_.Present(window, w.driver.TheCanvas(), kNothingNew);
  }
}

void Runner::PresentChanges() {
  if (ended_) return;
  for (std::size_t i = 0; i < windows_.size(); ++i) PresentWindow(i);
  port_.Flush();
}

void Runner::Step() {
  TickDue();
  PresentChanges();
}

void Runner::PresentNow(std::size_t window) {
  if (ended_) return;
  ApplyWaitingExposes(window);
  PresentWindow(window);
}

std::optional<std::int64_t> Runner::NextDeadline() const {
  std::optional<std::int64_t> earliest;
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    const Window& w = *windows_[i];
    // A canvas the server still reads waits for the port's event, not a
    // time; a window gone waits for nothing.
    if (w.gone || !port_.CanDraw(i)) continue;
    // A window on screen but not yet activated is activated on the next pass.
    if (w.on_screen && !w.driver.Activated()) return port_.Now();
    if (const auto next = w.driver.NextTick()) earliest = earliest ? std::min(*earliest, *next) : *next;
  }
  return earliest;
}
