#pragma once

#include <string>

// Keeps what a library writes straight to descriptor 2 during one call off
// the user's stderr, and hands it over instead: libxcb writes an X server's
// reason for refusing a connection ("Authorization required, ...") there,
// with no way to turn it off. While one exists, stderr is an anonymous
// file in memory (never a pipe, which a long text could fill and block).
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();  // puts stderr back, if Text() has not
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Puts stderr back and returns what was written meanwhile (empty if stderr
  // could not be taken).
  std::string Text();

 private:
  void Restore();
  int saved_ = -1;
  int file_ = -1;
};
