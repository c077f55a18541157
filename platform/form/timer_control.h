#pragma once

// A timer control of a window: ticks every Interval milliseconds while
// enabled; an Interval of 0 means no ticks. The platform notices a changed
// interval when the running event handler returns and starts counting anew.
class TimerControl {
 public:
  explicit TimerControl(int interval_ms, bool enabled = true) : interval_(interval_ms), enabled_(enabled) {}

  int Interval() const { return interval_; }
  void SetInterval(int interval_ms) {
    interval_ = interval_ms;
    ++changes_;
  }
  bool Enabled() const { return enabled_; }

  // Ticks at all: enabled with a positive interval.
  bool Ticking() const { return enabled_ && interval_ > 0; }
  // Counts every assignment, so the platform can see one happened.
  unsigned Changes() const { return changes_; }

 private:
  int interval_;
  bool enabled_;
  unsigned changes_ = 0;
};
