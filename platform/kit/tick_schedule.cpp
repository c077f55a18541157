/*
 * Keeps a timer's due time by adding whole periods to the last due time.
 */
#include "platform/kit/tick_schedule.h"

#include <algorithm>

void TickSchedule::Start(std::int64_t now, int interval_ms) {
  if (interval_ms <= 0) {
    period_ = 0;
    return;
  }
  period_ = std::max<std::int64_t>(static_cast<std::int64_t>(interval_ms) * 1'000'000, kShortestPeriod);
  next_ = now + period_;
}

bool TickSchedule::TakeDueTick(std::int64_t now) {
  if (!Running() || now < next_) return false;
  next_ += period_;
  // With a 20 ms period and a tick due at 100 ms, a call at 105 leaves 120 next, one at 150 leaves
  // 170.
  if (next_ <= now) next_ = now + period_;  // several were missed: deliver one, resynchronise
  return true;
}
