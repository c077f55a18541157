#pragma once

// A timer control of a window: ticks every Interval milliseconds; an
// Interval of 0 means no ticks. The platform notices a changed interval when
// the running event handler returns and starts counting anew.
class TimerControl {
 public:
  explicit TimerControl(int interval_ms) : interval_(interval_ms) {}

  int Interval() const { return interval_; }
  void SetInterval(int interval_ms) {
    interval_ = interval_ms;
    ++changes_;
  }
  bool Ticking() const { return interval_ > 0; }
  // Counts every assignment, so the platform can see one happened.
  unsigned Changes() const { return changes_; }

 private:
  int interval_;
  unsigned changes_ = 0;
};
