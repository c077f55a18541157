#pragma once

#include <cstdint>
#include <optional>

#include "platform/win32/windows_api.h"

// The steady clock the ticks are scheduled on (the performance counter, in
// nanoseconds) and the wait for the next one: a waitable timer set to the
// tick's time, high-resolution where Windows has it (10, 1803 and later),
// so the wait ends at the tick and not at the next system timer interrupt;
// any message ends it early.
class TickWait {
 public:
  TickWait();
  ~TickWait();
  TickWait(const TickWait&) = delete;
  TickWait& operator=(const TickWait&) = delete;

  std::int64_t Now() const;
  // Sleeps until a message arrives or `next` (a time of Now()) falls due;
  // with no next tick, until a message arrives.
  void Until(std::optional<std::int64_t> next) const;

 private:
  LARGE_INTEGER frequency_{};
  HANDLE timer_ = nullptr;
};
