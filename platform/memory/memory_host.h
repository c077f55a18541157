#pragma once

#include <cstdint>

#include "platform/kit/event_driver.h"

// Runs a form with no window at all: a drawing area of a given size in
// pixels, no frame round it, and a clock that moves only when told to. Tests,
// benchmarks and the frame renderer drive forms through it.
class MemoryHost {
 public:
  static constexpr double kDefaultTwipsPerPixel = 15.0;

  MemoryHost(Form& form, int width, int height, double twips_per_pixel = kDefaultTwipsPerPixel);

  // Load, then the first show (Activate), as a real window gets them.
  void Start();
  // One tick of the form's timer, a tick period after the last; false when
  // the timer is not ticking or the form has unloaded.
  bool Tick();
  void PressKey(int key_code, int shift = 0);
  void Expose(const PixelRect& rect) { driver_.Exposed(rect); }
  void Resize(int width, int height) { driver_.Resized(width, height); }

  const Canvas& TheCanvas() const { return driver_.TheCanvas(); }
  RunningWindow& Window() { return driver_.Window(); }
  bool Unloaded() const { return driver_.UnloadRequested(); }

  // Whether a real window would show the canvas now, and marking it shown.
  bool WantsPresent() const { return driver_.WantsPresent(); }
  void Present() { driver_.Presented(); }

 private:
  EventDriver driver_;
  std::int64_t now_ = 0;
};
