#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

// A shared-memory buffer of width x height XRGB8888 pixels.
// The byte XRGB leaves spare, set in every pixel: some screenshots (grim on
// Mir, weston's screenshooter) read the buffer as ARGB.
constexpr std::uint32_t kOpaqueSpare = 0xFF000000;
struct ShmBuffer {
  wl_buffer* buffer = nullptr;
  std::uint32_t* pixels = nullptr;
  std::size_t bytes = 0;
};
// Makes one, all black (kOpaqueSpare in every pixel); a null buffer when
// memory or the compositor refuses. `format`: another wl_shm format of 4
// bytes a pixel (ARGB8888 for an icon).
ShmBuffer MakeShmBuffer(wl_shm* shm, int width, int height, std::uint32_t format = WL_SHM_FORMAT_XRGB8888);
void DestroyShmBuffer(ShmBuffer& buffer);
