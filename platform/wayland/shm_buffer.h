#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

// A shared-memory buffer of width x height XRGB8888 pixels.
struct ShmBuffer {
  wl_buffer* buffer = nullptr;
  std::uint32_t* pixels = nullptr;
  std::size_t bytes = 0;
};
// Makes one (null buffer when memory or the compositor refuses).
ShmBuffer MakeShmBuffer(wl_shm* shm, int width, int height);
void DestroyShmBuffer(ShmBuffer& buffer);
