#pragma once

// SDL 2.26 crashes inside SDL_Init on a Wayland compositor that offers no
// input seat (wl_seat), as weston's headless backend does. This asks the
// compositor first, on a connection of its own that is closed again, so the
// program can say so instead of crashing.
enum class WaylandSeat {
  kOffered,     // the compositor lists a wl_seat
  kMissing,     // it answered, and lists none
  kUnreachable  // no compositor answered in time: SDL will find that out itself
};

// Asks the compositor named by WAYLAND_DISPLAY, waiting at most about two
// seconds for its answer. Connects to nothing (kUnreachable) when
// WAYLAND_DISPLAY is unset or empty, or when WAYLAND_SOCKET hands over a
// connection, which only one client may take.
WaylandSeat ProbeWaylandSeat();
