#include "platform/sdl/wayland_seat_probe.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// What the compositor has said so far.
struct Answer {
  bool seat = false;
  bool done = false;  // the sync sent after the registry request came back
};

void OnGlobal(void* data, wl_registry* /*registry*/, std::uint32_t /*name*/, const char* interface,
              std::uint32_t /*version*/) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) static_cast<Answer*>(data)->seat = true;
}
void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void OnSyncDone(void* data, wl_callback* /*callback*/, std::uint32_t /*serial*/) {
  static_cast<Answer*>(data)->done = true;
}
const wl_callback_listener kSyncListener{OnSyncDone};

long long NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// A round trip with a deadline: wl_display_roundtrip would wait for ever on
// a compositor that accepts the connection and never answers.
bool AwaitAnswer(wl_display* display, const Answer& answer, long long deadline) {
  while (!answer.done) {
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) return false;
      if (answer.done) return true;
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      return false;
    }
    const long long left = deadline - NowMilliseconds();
    pollfd readable{wl_display_get_fd(display), POLLIN, 0};
    if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0) {
      wl_display_cancel_read(display);
      return false;
    }
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) return false;
  }
  return true;
}

}  // namespace

WaylandSeat ProbeWaylandSeat() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0' || std::getenv("WAYLAND_SOCKET") != nullptr) {
    return WaylandSeat::kUnreachable;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return WaylandSeat::kUnreachable;
  Answer answer;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &answer);
  // The compositor lists its globals in answer to the registry request,
  // before it answers a sync sent after it.
  wl_callback* sync = wl_display_sync(display);
  wl_callback_add_listener(sync, &kSyncListener, &answer);
  const bool answered = AwaitAnswer(display, answer, NowMilliseconds() + 2000);
  wl_callback_destroy(sync);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return WaylandSeat::kUnreachable;
  return answer.seat ? WaylandSeat::kOffered : WaylandSeat::kMissing;
}
