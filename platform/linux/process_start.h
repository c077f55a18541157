#pragma once

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/kit/startup_failure.h"
#include "platform/posix/end_signals.h"
#include "platform/posix/standard_descriptors.h"

// What every program and saver does first, whichever window system it runs
// on: descriptors 0, 1 and 2 kept open (so the display connection never
// takes one), then the end signals taken by their thread (so SIGTERM ends
// it even while connecting to a server that never answers). Empty to go on;
// else 1, after one line on stderr.
inline std::optional<int> StartProcess(const char* program_name) {
  KeepStandardDescriptorsOpen();
  int error = 0;
  if (WatchEndSignals(error)) return std::nullopt;
  return ReportStartupFailure(program_name, StartupFailure::NoEndSignals,
                              std::string("cannot start the thread that takes them: ") + std::strerror(error));
}
