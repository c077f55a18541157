#pragma once

#include <signal.h>

// The signals that end every run, desktop or saver (SIGTERM from a session
// or a saver host, SIGINT from a terminal, SIGHUP from a closed terminal or
// session), the same set for every port, taken through a descriptor that the
// wait watches beside the display connection, so they end the program
// between two frames and never inside the window system's library. The
// runner decides what one means (Runner::EndSignal).
class EndSignals {
 public:
  EndSignals();
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // -1 when the descriptor could not be made; Error() says why.
  int Descriptor() const { return fd_; }
  int Error() const { return error_; }
  // Reads one signal that arrived, if any.
  bool Arrived() const;

 private:
  sigset_t set_;
  int fd_ = -1;
  int error_ = 0;
};
