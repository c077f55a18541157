#include "platform/posix/end_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

EndSignals::EndSignals(std::initializer_list<int> signals) {
  sigemptyset(&set_);
  for (const int signal : signals) sigaddset(&set_, signal);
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
  return fd_ >= 0 && read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}
