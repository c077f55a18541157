// What the Linux ports stand on from POSIX, each in a child process of its
// own (they change the process: its signal mask, a thread, descriptors 0-2).

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/posix/end_signals.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/stderr_capture.h"

namespace {

struct Ended {
  bool exited = false;
  int status = -1;  // the exit status, or the signal that ended it
};

// Runs `body` in a child, which ends with the status `body` returns; the
// parent may act on it meanwhile (`meanwhile` gets its PID). A child that
// has not ended 5 s later is killed, and reported as ended by SIGKILL.
Ended InChild(const std::function<int()>& body, const std::function<void(pid_t)>& meanwhile = nullptr) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  if (meanwhile) meanwhile(child);
  int status = 0;
  for (int waited_ms = 0; waitpid(child, &status, WNOHANG) == 0; waited_ms += 10) {
    if (waited_ms >= 5000) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    usleep(10'000);
  }
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  return {false, WTERMSIG(status)};
}

// An end signal sent while the process is in its wait makes the descriptor
// readable, and a process that then leaves on its own keeps its own status
// (the watch does not end it first).
TEST(EndSignals, EachSignalReachesTheWaitAndTheProcessEndsAsItChooses) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const Ended ended = InChild([signal] {
      EndSignals signals;
      if (signals.Descriptor() < 0) return 10;
      if (signals.Arrived()) return 11;  // nothing has arrived yet
      kill(getpid(), signal);
      pollfd wait{signals.Descriptor(), POLLIN, 0};
      if (poll(&wait, 1, 3000) != 1) return 12;
      if (!signals.Arrived()) return 13;
      if (signals.Arrived()) return 14;  // read once
      std::exit(7);
    });
    EXPECT_TRUE(ended.exited) << "ended by signal " << ended.status;
    EXPECT_EQ(ended.status, 7);
  }
}

// A process held in a call that never returns (as in Xlib, waiting for a
// server that is stopped) still ends, with status 0, on each end signal.
TEST(EndSignals, AProcessHeldInABlockingCallEndsWithStatusZero) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const Ended ended = InChild(
        [&] {
          int error = 0;
          if (!WatchEndSignals(error)) return 10;
          const char one = 1;
          if (write(ready[1], &one, 1) != 1) return 11;
          // Blocks for ever: nobody writes to this pipe. A handler that
          // interrupted it would return here with EINTR.
          int held[2];
          if (pipe(held) != 0) return 12;
          char byte = 0;
          return read(held[0], &byte, 1) < 0 ? 13 : 14;
        },
        [&](pid_t child) {
          char byte = 0;
          ASSERT_EQ(read(ready[0], &byte, 1), 1);
          kill(child, signal);
        });
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(ended.exited) << "ended by signal " << ended.status;
    EXPECT_EQ(ended.status, 0);
  }
}

// With 0, 1 and 2 closed (`>&- 2>&- <&-`), each is /dev/null afterwards, and
// the next descriptor opened is none of them.
TEST(StandardDescriptors, ClosedOnesAreReopenedSoNoLaterDescriptorTakesThem) {
  const struct {
    const char* name;
    int closed_from;
    int closed_to;
  } cases[] = {{"all three", 0, 2}, {"stdout and stderr", 1, 2}, {"stderr alone", 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended ended = InChild([&] {
      for (int fd = c.closed_from; fd <= c.closed_to; ++fd) close(fd);
      KeepStandardDescriptorsOpen();
      int pair[2];
      if (pipe(pair) != 0) return 10;
      if (pair[0] <= 2 || pair[1] <= 2) return 11;
      char link[64] = {};
      for (int fd = c.closed_from; fd <= c.closed_to; ++fd) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        if (readlink(path.c_str(), link, sizeof link - 1) < 0 || std::string(link) != "/dev/null") return 12;
      }
      return 0;
    });
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.status, 0);
  }
}

// What is written to descriptor 2 during a capture is handed over and not
// shown; afterwards stderr is where it was.
TEST(StderrCapture, WritesDuringTheCaptureAreHandedOverAndStderrComesBack) {
  const Ended ended = InChild([] {
    int shown[2];
    if (pipe(shown) != 0 || dup2(shown[1], STDERR_FILENO) < 0) return 10;
    std::string captured;
    {
      StderrCapture capture;
      const std::string text(100'000, 'r');  // more than a pipe holds
      if (write(STDERR_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 11;
      if (write(STDERR_FILENO, "\nend", 4) != 4) return 12;
      captured = capture.Text();
      if (captured != text + "\nend") return 13;
    }
    if (write(STDERR_FILENO, "after", 5) != 5) return 14;
    close(STDERR_FILENO);
    close(shown[1]);
    char read_back[16] = {};
    return read(shown[0], read_back, sizeof read_back) == 5 && std::string(read_back) == "after" ? 0 : 15;
  });
  EXPECT_TRUE(ended.exited);
  EXPECT_EQ(ended.status, 0);
}

}  // namespace
