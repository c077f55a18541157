/*
 * Points descriptor 2 at a memory file and later back again; failed setup, Text and the destructor
 * share Restore.
 */
#include "platform/posix/stderr_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

StderrCapture::StderrCapture() {
  std::fflush(stderr);
  file_ = memfd_create("stderr-capture", MFD_CLOEXEC);
  saved_ = file_ >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
  if (saved_ < 0 || dup2(file_, STDERR_FILENO) < 0) Restore();
}

StderrCapture::~StderrCapture() { Restore(); }

std::string StderrCapture::Text() {
  std::string text;
  if (file_ < 0) return text;
  std::fflush(stderr);
  char chunk[4096];
  ssize_t got = 0;
  off_t at = 0;
  // Reads by explicit offset, because writes through descriptor 2 leave the shared file offset at
  // the end.
  while ((got = pread(file_, chunk, sizeof chunk, at)) > 0) {
    text.append(chunk, static_cast<std::size_t>(got));
    at += got;
  }
  Restore();
  return text;
}

// Each field goes back to -1, so a second call does nothing.
void StderrCapture::Restore() {
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  if (file_ >= 0) {
    close(file_);
    file_ = -1;
  }
}
