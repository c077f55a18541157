#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/kit/runner.h"

// Runs a form with no window at all, as a port of the kit's runner: a
// drawing area of a given size in pixels, no frame round it, and a clock that
// moves only when told to. Tests, benchmarks and the frame renderer drive
// forms through it, one step at a time.
class MemoryHost final : private RunnerPort {
 public:
  static constexpr double kDefaultTwipsPerPixel = 15.0;

  MemoryHost(Form& form, int width, int height, double twips_per_pixel = kDefaultTwipsPerPixel);

  // Load, then the first show (painted whole, Activate) and the focus, as a
  // real window gets them.
  void Start();
  // One tick of the form's timer: the clock moves to the tick's time. False
  // when the timer is not ticking or the form has unloaded.
  bool Tick();
  void PressKey(int key_code, int shift = 0);
  void Expose(const PixelRect& rect) { runner_.Exposed(0, rect); }
  void Resize(int width, int height) { runner_.SizeGranted(0, width, height); }

  const Canvas& TheCanvas() const { return runner_.TheCanvas(0); }
  // The window's state, for tests and tools that set its random seed or
  // its frame as a window system would have.
  RunningWindow& Window() { return runner_.Driver(0).Window(); }
  bool Unloaded() const { return Driver().UnloadRequested(); }

  // Whether a real window would show the canvas now.
  bool WantsPresent() const { return Driver().WantsPresent(); }
  // Takes the frame as shown, as a window does once it has presented it.
  // There is nothing to send it to, so no rectangles are planned for it: a
  // frame here costs what the form's drawing costs.
  void TakeFrame() { runner_.Driver(0).Presented(); }

 private:
  // With no window system to post events, the host steps the driver itself.
  struct SteppedRunner final : Runner {
    using Runner::Driver;
    using Runner::Runner;
  };
  const EventDriver& Driver() const { return runner_.Driver(0); }

  std::int64_t Now() const override { return now_; }
  void Show(std::size_t window) override { runner_.Shown(window); }
  void Wait(std::optional<std::int64_t> deadline) override {
    if (deadline) now_ = *deadline;
  }
  void Deliver(Runner& /*runner*/) override {}
  // Never asked: TakeFrame stands for presenting (see there).
  void Present(std::size_t /*window*/, const Canvas& /*canvas*/, const std::vector<PixelRect>& /*rects*/) override {}

  SteppedRunner runner_{*this, RunKind::Desktop};
  std::int64_t now_ = 0;
};
