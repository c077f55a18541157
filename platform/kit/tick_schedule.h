#pragma once

#include <cstdint>

// When a timer control's ticks fall due, on a steady clock in nanoseconds.
// Ticks come no faster than 64 a second (every 15.625 ms, the resolution of a
// classic desktop system timer), whatever shorter interval is asked for. The
// schedule is absolute, so it does not drift; a tick that is late is still
// delivered once, and when more than one is overdue (after a suspend) only one
// is delivered and the schedule starts afresh from then.
class TickSchedule {
 public:
  static constexpr std::int64_t kShortestPeriod = 15'625'000;

  // Starts ticking every `interval_ms` from `now`; 0 stops the ticks.
  void Start(std::int64_t now, int interval_ms);

  bool Running() const { return period_ > 0; }
  std::int64_t Period() const { return period_; }
  // When the next tick falls due; meaningful only while Running().
  std::int64_t NextTick() const { return next_; }

  // True when a tick is due at `now`; the schedule then moves on past it.
  bool TakeDueTick(std::int64_t now);

 private:
  std::int64_t period_ = 0;
  std::int64_t next_ = 0;
};
