#pragma once

#include <signal.h>

// The signals that end every run, desktop or saver (SIGTERM from a session
// or a saver host, SIGINT from a terminal, SIGHUP from a closed terminal or
// session), the same set for every port.
//
// They are taken once per process, first thing (WatchEndSignals), by a
// thread of their own: the signals stay blocked in every other thread, so no
// handler ever runs inside the window system's library and no call of it
// sees EINTR. The thread makes a descriptor readable, which the port's wait
// watches beside the display connection; the port posts the end to the
// runner, whose table says what it means (Runner::EndSignal, status 0).
//
// That path needs the run loop to come back to its wait, and a display
// server can keep it from coming back: one that accepted the connection and
// never answers, or was stopped (SIGSTOP) while the program waits for its
// reply or writes into a full socket, holds the program inside Xlib or
// libwayland, where no descriptor is watched. So the thread gives the run
// loop kEndGrace after the signal; if the process has not begun to exit by
// then, the thread ends it with _exit and the status the runner's table
// gives an end signal in every kind of run (0), without touching the display
// or the program's state. A saver host or a session manager that sends
// SIGTERM gets its answer whatever the server does.
inline constexpr long kEndGraceMilliseconds = 200;

// Blocks the end signals in the calling thread (and so in every thread made
// later) and starts the thread that takes them. Call it before any other
// thread exists and before the display is opened; later calls do nothing.
// False with `error` (an errno value) when the thread or its descriptor
// could not be made.
bool WatchEndSignals(int& error);

// A port's view of the end signals: the descriptor to wait on and the read
// of what has arrived. Makes sure the watch has started.
class EndSignals {
 public:
  EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // -1 when the watch could not be started; Error() says why.
  int Descriptor() const { return fd_; }
  int Error() const { return error_; }
  // Reads whether an end signal arrived since the last read.
  bool Arrived() const;

 private:
  int fd_ = -1;
  int error_ = 0;
};
