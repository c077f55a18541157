#pragma once

#include <cstdint>

// When a timer control's ticks fall due, on a steady clock in nanoseconds.
// Ticks come no faster than 64 a second (every 15.625 ms), whatever shorter
// interval is asked for: the programs move one step a tick, so a true 1 ms
// tick would run them many times faster than they are meant to look, and at
// a different pace on every machine. The
// schedule is absolute, so it does not drift; a tick that is late is still
// delivered once, and when more than one is overdue (after a suspend) only one
// is delivered and the schedule starts afresh from then.
class TickSchedule {
 public:
  static constexpr std::int64_t kShortestPeriod = 15'625'000;

  // Starts ticking every `interval_ms` from `now`; 0 stops the ticks.
  void Start(std::int64_t now, int interval_ms);

  bool Running() const { return period_ > 0; }
  // When the next tick falls due; meaningful only while Running().
  std::int64_t NextTick() const { return next_; }

  // True when a tick is due at `now`; the schedule then moves on past it.
  bool TakeDueTick(std::int64_t now);

 private:
  std::int64_t period_ = 0;
  std::int64_t next_ = 0;
};
