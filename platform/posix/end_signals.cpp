/*
 * Blocks the ending signals and takes them from a nonblocking descriptor instead, until
 * destruction unblocks them.
 */
#include "platform/posix/end_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

EndSignals::EndSignals() {
  sigemptyset(&set_);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set_, signal);
  // Left unblocked, a signal would still take its default action and kill the process.
  sigprocmask(SIG_BLOCK, &set_, nullptr);
  fd_ = signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd_ < 0) error_ = errno;
}

EndSignals::~EndSignals() {
  if (fd_ >= 0) close(fd_);
  sigprocmask(SIG_UNBLOCK, &set_, nullptr);
}

bool EndSignals::Arrived() const {
  signalfd_siginfo info;
  // With none pending, read fails at once with -1, giving false.
  return fd_ >= 0 && read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}
