#include "platform/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

ShmBuffer MakeShmBuffer(wl_shm* shm, int width, int height, std::uint32_t format) {
  ShmBuffer made;
  const int stride = width * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * height;
  const int fd = memfd_create("canvas", MFD_CLOEXEC);
  if (fd < 0) return made;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return made;
  }
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return made;
  }
  // A pool or buffer the library cannot make (no memory) is null.
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  close(fd);
  if (pool != nullptr) {
    made.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    wl_shm_pool_destroy(pool);
  }
  if (made.buffer == nullptr) {
    munmap(memory, bytes);
    return made;
  }
  made.pixels = static_cast<std::uint32_t*>(memory);
  made.bytes = bytes;
  // Opaque black: this writes every page once, which fresh zero pages
  // (black, but transparent to an ARGB reader) would not need.
  std::fill_n(made.pixels, static_cast<std::size_t>(width) * height, kOpaqueSpare);
  return made;
}

void DestroyShmBuffer(ShmBuffer& buffer) {
  if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
  if (buffer.pixels != nullptr) munmap(buffer.pixels, buffer.bytes);
  buffer = {};
}
