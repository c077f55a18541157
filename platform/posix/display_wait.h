#pragma once

#include <cstdint>
#include <optional>

// What the Linux ports' wait saw ready.
struct WaitReady {
  bool display = false;  // the connection has something to read, or broke
  bool signal = false;   // an end signal arrived
};

// Sleeps until the display connection `display_fd` or the end signals'
// descriptor `signal_fd` is ready, or until `deadline` on the steady clock
// (none: no deadline). `also_writable`: wake too once the connection takes
// what it would not take before. Both ports wait here, so that a signal
// wakes either between two frames, never inside the window system's library.
WaitReady WaitForDisplayOrSignal(int display_fd, int signal_fd, std::optional<std::int64_t> deadline,
                                 bool also_writable = false);
