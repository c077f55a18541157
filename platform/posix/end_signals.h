#pragma once

#include <signal.h>

#include <initializer_list>

// The signals that end a program (SIGTERM from a session or a saver host,
// SIGINT from a terminal), taken through a descriptor that the wait watches
// beside the X connection, so they end the program between two frames and
// never inside Xlib.
class EndSignals {
 public:
  explicit EndSignals(std::initializer_list<int> signals);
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
