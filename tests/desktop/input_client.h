#pragma once

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>

// What the input clients of the Wayland tests (virtual_pointer, fake_input)
// share: the numbers of their command lines and the connection.

// The number in `text`, or false when it is not one.
inline bool StepNumber(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0';
}

// The compositor at WAYLAND_DISPLAY, its globals announced to `listener`
// (one round trip), `registry` set; null, with one line on stderr naming
// `program`, when none answers.
inline wl_display* ConnectAndList(const char* program, const wl_registry_listener& listener, wl_registry*& registry) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: no Wayland compositor at WAYLAND_DISPLAY\n", program);
    return nullptr;
  }
  registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, nullptr);
  wl_display_roundtrip(display);
  return display;
}
