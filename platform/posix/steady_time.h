#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>

// The steady clock the Linux ports schedule ticks on, in nanoseconds, and the
// wait left until a deadline on it as ppoll takes it.
inline std::int64_t SteadyNow() {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

inline timespec TimeLeftUntil(std::int64_t deadline) {
  const std::int64_t left = std::max<std::int64_t>(0, deadline - SteadyNow());
  return {static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
}
