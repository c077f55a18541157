#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>

#include "platform/kit/startup_failure.h"
#include "platform/posix/end_signals.h"
#include "platform/posix/standard_descriptors.h"

// What every program and saver does first, whichever window system it runs
// on: descriptors 0, 1 and 2 kept open (so the display connection never
// takes one); a write to a socket or pipe whose reader is gone failing with
// EPIPE rather than ending the process by SIGPIPE (libxcb writes to the X
// socket with writev, so an X server gone in the middle of a frame would
// otherwise end it before the lost display is posted, as would a line on a
// stderr whose reader has gone); then the end signals taken by their thread
// (so SIGTERM ends it even while connecting to a server that never answers).
// Empty to go on; else 1, after one line on stderr.
inline std::optional<int> StartProcess(const char* program_name) {
  KeepStandardDescriptorsOpen();
  std::signal(SIGPIPE, SIG_IGN);
  int error = 0;
  if (WatchEndSignals(error)) return std::nullopt;
  return ReportStartupFailure(program_name, StartupFailure::NoEndSignals,
                              std::string("cannot start the thread that takes them: ") + std::strerror(error));
}
