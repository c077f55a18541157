#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/form/form.h"
#include "platform/kit/event_driver.h"
#include "platform/kit/present_plan.h"

class Runner;

// What a backend answers for the run loop. A port only translates between
// its window system and the runner: it opens its windows (adding each with
// Runner::AddWindow before Run), tells the time, waits, turns native events
// into calls on the runner and its drivers, and shows pixels. Windows are
// numbered in the order they were added.
class RunnerPort {
 public:
  // A steady clock, in nanoseconds.
  virtual std::int64_t Now() const = 0;
  // Puts the window on screen (maps it, commits its first surface). Once it
  // is there, with its final size, the port calls Runner::OnScreen (at once
  // for a window a host already shows).
  virtual void Show(std::size_t window) = 0;
  // Sleeps until `deadline` (a time of Now(); none: no tick is waiting) or
  // until there is something to deliver, whichever comes first. A port with
  // deadlines of its own (a window manager's answer awaited) wakes for them
  // too.
  virtual void Wait(std::optional<std::int64_t> deadline) = 0;
  // Turns every native event that has arrived into calls on `runner`.
  virtual void Deliver(Runner& runner) = 0;
  // False while the display server may still read the window's canvas
  // (a shared-memory image in flight): nothing is drawn into it until then.
  virtual bool CanDraw(std::size_t /*window*/) const { return true; }
  // Shows `rects` of `canvas` in the window; together they cover every pixel
  // that changed since the last call. Queue without waiting for the server.
  // No rectangles: nothing changed, only a frame that waited goes out.
  virtual void Present(std::size_t window, const Canvas& canvas, const std::vector<PixelRect>& rects) = 0;
  // True while a frame presented earlier could not be shown yet (every
  // buffer was held by the compositor): the next pass presents again.
  virtual bool FrameWaiting(std::size_t /*window*/) const { return false; }
  // Sends what the pass queued, once, at its end.
  virtual void Flush() {}
  // How many rectangles a present may have: a compositor that repaints the
  // bounding box of more (wlroots) wants few, chosen for little area; an X
  // server copies every pixel it is sent and wants the tightest cover
  // (PresentPlan::kUnlimited).
  virtual std::size_t MostRectangles(std::size_t /*window*/) const { return PresentPlan::kMostRectangles; }

 protected:
  ~RunnerPort() = default;
};

// The one run loop every backend shares. It owns a driver and a present plan
// per window and guarantees the order of events: every window's Load; the
// end if one unloaded; each window shown; once it is on screen, the whole
// drawing area painted and Activate raised; then ticks on their absolute
// schedule, each followed by presenting what changed, and the wait for the
// next tick or event. The program ends when a window unloads or the port
// ends the run.
class Runner {
 public:
  explicit Runner(RunnerPort& port) : port_(port) {}
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Adds a window for `form` with a drawing area of `width` x `height`
  // pixels; returns its number. One added once the run has started (a
  // saver's monitor plugged in) is loaded and shown at once.
  // `memory`: where its canvas keeps its pixels, if the port lends some.
  std::size_t AddWindow(Form& form, int width, int height, double twips_per_pixel, PixelMemory* memory = nullptr);
  std::size_t WindowCount() const { return windows_.size(); }
  EventDriver& Driver(std::size_t window) { return windows_[window]->driver; }
  bool IsOnScreen(std::size_t window) const { return windows_[window]->on_screen; }

  // Events from the port. The window is on screen with its final size (the
  // first time: painted whole and activated).
  void OnScreen(std::size_t window);
  // Part of the window was uncovered; applied once the canvas may be drawn.
  void Exposed(std::size_t window, const PixelRect& rect);
  // The drawing area has a new size in pixels.
  void Resized(std::size_t window, int width, int height);
  // The keyboard: a key pressed or released in the window that has the
  // focus, and the keys already down when the focus arrived (they are no
  // presses). A form that unloads in its KeyDown ends the run.
  void KeyDown(std::size_t window, int key_code, int shift);
  void KeyUp(std::size_t window, int key_code);
  void FocusArrived(std::size_t window, const std::vector<int>& keys_down);
  // Ends the run with `status` once the running pass is over.
  void End(int status);
  bool Ended() const { return ended_; }

  // Load for every window; false (the run is over) if one unloaded. Then
  // each window is shown.
  bool Start();
  // Start, then the loop until the run ends; the program's exit status.
  int Run();

  // The loop's own work, for ports and hosts that drive it: a due tick for
  // every window that may be drawn (true if any ticked), presenting what
  // changed and the flush, and both in one pass. A port whose window system
  // takes the loop over for a while (a modal loop on Windows) calls Step.
  bool TickDue();
  void PresentChanges();
  void Step();
  // Shows one window's pending changes at once (a paint request).
  void PresentNow(std::size_t window);
  // The earliest time a window's tick falls due, among windows that may be
  // drawn.
  std::optional<std::int64_t> NextDeadline() const;

 private:
  struct Window {
    Window(Form& form, int width, int height, double twips_per_pixel, PixelMemory* memory)
        : driver(form, width, height, twips_per_pixel, memory) {
      plan.Resize(width, height);
    }
    EventDriver driver;
    PresentPlan plan;
    bool on_screen = false;
    PixelRect pending_expose;  // uncovered while the canvas could not be drawn
  };
  // Applies the exposes that waited for the canvas; false while it still
  // may not be drawn.
  bool ApplyWaitingExposes(std::size_t window);
  void PresentWindow(std::size_t window);
  void EndIfUnloaded(std::size_t window);

  RunnerPort& port_;
  std::vector<std::unique_ptr<Window>> windows_;
  bool started_ = false;
  bool ended_ = false;
  int status_ = 0;
};
