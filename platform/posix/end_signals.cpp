#include "platform/posix/end_signals.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace {

// Everything the watching thread touches is plain static storage with no
// destructor, so exit() in the main thread can never pull it away.
std::atomic<int> arrived_fd{-1};
int watch_error = 0;
bool watch_started = false;
// Set from the first atexit handler to run: the process is leaving on its
// own (destructors have run, the display is closed), and what exit() still
// does (a sanitizer's leak check) is left to finish.
std::atomic<bool> exiting{false};

sigset_t EndSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal);
  return set;
}

void* TakeEndSignals(void* /*unused*/) {
  const sigset_t set = EndSet();
  while (sigwaitinfo(&set, nullptr) < 0) {
  }
  const std::uint64_t one = 1;
  while (write(arrived_fd.load(), &one, sizeof one) < 0 && errno == EINTR) {
  }
  timespec grace{0, kEndGraceMilliseconds * 1'000'000};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &grace, &grace) == EINTR) {
  }
  // The run loop did not get back to its wait in time: the process is held
  // in a display call. Later signals stay blocked and pending, unseen.
  if (!exiting.load()) _exit(0);
  return nullptr;
}

}  // namespace

bool WatchEndSignals(int& error) {
  if (watch_started) {
    error = watch_error;
    return watch_error == 0;
  }
  watch_started = true;
  const sigset_t set = EndSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    watch_error = errno;
  } else {
    arrived_fd.store(fd);
    std::atexit([] { exiting.store(true); });
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    watch_error = pthread_create(&thread, &attributes, TakeEndSignals, nullptr);
    pthread_attr_destroy(&attributes);
  }
  error = watch_error;
  return watch_error == 0;
}

EndSignals::EndSignals() {
  if (WatchEndSignals(error_)) fd_ = arrived_fd.load();
}

bool EndSignals::Arrived() const {
  std::uint64_t count = 0;
  if (fd_ >= 0 && read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0) return true;
  // Sent but not yet taken: the watching thread may not have run since (a
  // host sends SIGTERM and then destroys its window at once). Blocked in
  // every thread, the signal is pending for the process until then.
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    if (sigismember(&pending, signal) == 1) return true;
  }
  return false;
}
