#include "platform/kit/runner.h"

#include <algorithm>

std::size_t Runner::AddWindow(Form& form, int width, int height, double twips_per_pixel, PixelMemory* memory) {
  windows_.push_back(std::make_unique<Window>(form, width, height, twips_per_pixel, memory));
  const std::size_t window = windows_.size() - 1;
  if (started_ && !ended_) {
    windows_[window]->driver.Load(port_.Now());
    EndIfUnloaded(window);
    if (!ended_) port_.Show(window);
  }
  return window;
}

void Runner::End(int status) {
  if (ended_) return;
  ended_ = true;
  status_ = status;
}

void Runner::KeyDown(std::size_t window, int key_code, int shift) {
  if (ended_) return;
  windows_[window]->driver.KeyDown(key_code, shift, port_.Now());
  EndIfUnloaded(window);
}

void Runner::KeyUp(std::size_t window, int key_code) { windows_[window]->driver.KeyUp(key_code); }

void Runner::FocusArrived(std::size_t window, const std::vector<int>& keys_down) {
  windows_[window]->driver.FocusArrived(keys_down);
}

void Runner::EndIfUnloaded(std::size_t window) {
  // The programs have one window each (a saver one per monitor): when one
  // unloads, the program is over.
  if (windows_[window]->driver.UnloadRequested()) End(0);
}

bool Runner::ApplyWaitingExposes(std::size_t window) {
  Window& w = *windows_[window];
  if (!port_.CanDraw(window)) return false;
  if (!w.pending_expose.Empty()) {
    w.driver.Exposed(w.pending_expose);
    w.pending_expose = {};
  }
  return true;
}

void Runner::OnScreen(std::size_t window) {
  Window& w = *windows_[window];
  if (w.on_screen) return;
  w.on_screen = true;
  // Whatever the window system showed there before, the first frame paints
  // all of it; then the form hears it is shown.
  Exposed(window, w.driver.TheCanvas().Bounds());
  if (ApplyWaitingExposes(window)) w.driver.ActivateOnFirstShow(port_.Now());
  EndIfUnloaded(window);
}

void Runner::Exposed(std::size_t window, const PixelRect& rect) {
  Window& w = *windows_[window];
  w.pending_expose = w.pending_expose.Empty() ? rect : Union(w.pending_expose, rect);
  ApplyWaitingExposes(window);
}

void Runner::Resized(std::size_t window, int width, int height) {
  Window& w = *windows_[window];
  w.driver.Resized(width, height);
  w.plan.Resize(width, height);
}

bool Runner::Start() {
  started_ = true;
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
  if (!Start()) return status_;
  while (!ended_) {
    port_.Deliver(*this);
    if (ended_) break;
    Step();
    if (ended_) break;
    port_.Wait(NextDeadline());
  }
  return status_;
}

bool Runner::TickDue() {
  bool ticked = false;
  for (std::size_t i = 0; i < windows_.size() && !ended_; ++i) {
    Window& w = *windows_[i];
    if (!ApplyWaitingExposes(i)) continue;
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
  if (!w.on_screen || !port_.CanDraw(window)) return;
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
    // A canvas the server still reads waits for the port's event, not a time.
    if (!port_.CanDraw(i)) continue;
    // A window on screen but not yet activated is activated on the next pass.
    if (w.on_screen && !w.driver.Activated()) return port_.Now();
    if (const auto next = w.driver.NextTick()) earliest = earliest ? std::min(*earliest, *next) : *next;
  }
  return earliest;
}
