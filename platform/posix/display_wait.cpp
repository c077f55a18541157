/*
 * Sleeps in a single ppoll over both descriptors and reduces its result to two flags.
 */
#include "platform/posix/display_wait.h"

#include <poll.h>

#include "platform/posix/steady_time.h"

WaitReady WaitForDisplayOrSignal(int display_fd, int signal_fd, std::optional<std::int64_t> deadline,
                                 bool also_writable) {
  pollfd watched[2] = {{display_fd, static_cast<short>(POLLIN | (also_writable ? POLLOUT : 0)), 0},
                       {signal_fd, POLLIN, 0}};
  const timespec timeout = deadline ? TimeLeftUntil(*deadline) : timespec{};
  // A timeout and a failed call, EINTR included, both return with neither flag set, so the caller
  // cannot tell them apart.
  if (ppoll(watched, 2, deadline ? &timeout : nullptr, nullptr) <= 0) return {};
  // A closed connection reads as the end of the display.
  return {(watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0, (watched[1].revents & POLLIN) != 0};
}
