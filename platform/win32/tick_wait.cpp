/*
 * Turns the performance counter into nanoseconds and sleeps until a deadline on that scale or
 * until a message is waiting. The constructor reads the counter's frequency, which Now divides by,
 * and asks for a high-resolution timer, then an ordinary one; with neither, Until falls back on a
 * millisecond timeout.
 */
#include "platform/win32/tick_wait.h"

#include <algorithm>

TickWait::TickWait() {
  QueryPerformanceFrequency(&frequency_);
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (timer_ == nullptr) timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

TickWait::~TickWait() {
  if (timer_ != nullptr) CloseHandle(timer_);
}

std::int64_t TickWait::Now() const {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  const std::int64_t per_second = frequency_.QuadPart;
  // Whole seconds and the remainder are scaled apart: at 10 MHz, multiplying the full count by 1e9
  // would overflow 64 bits after about 15 minutes.
  return count.QuadPart / per_second * 1'000'000'000 + count.QuadPart % per_second * 1'000'000'000 / per_second;
}

void TickWait::Until(std::optional<std::int64_t> next) const {
  if (!next) {
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return;
  }
  const std::int64_t wait = *next - Now();
  if (wait <= 0) return;
  if (timer_ != nullptr) {
    LARGE_INTEGER due;
    due.QuadPart = -((wait + 99) / 100);  // relative, in 100 ns units, rounded up
    if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      HANDLE timer = timer_;
      MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      return;
    }
  }
  // Round up, so the wait never ends just before the deadline and spins.
  const auto milliseconds = static_cast<DWORD>(std::min<std::int64_t>((wait + 999'999) / 1'000'000, 1'000'000));
  MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}
