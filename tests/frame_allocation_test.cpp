// Frames must not touch the heap: every operator new of this program is
// counted, and a few hundred frames of each window must add none.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/memory/memory_host.h"
#include "plenwick/frm_cazimel.h"
#include "velorin/frm_velorin.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Every unaligned form is replaced, the nothrow ones too: memory must be
// freed by the same allocator that made it, and a sanitizer's own nothrow
// new (which GoogleTest calls) freed by this delete is a mismatch it aborts
// on. The aligned forms stay the library's, new and delete alike.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

template <typename Window>
long AllocationsInFrames(int frames) {
  Window form;
  MemoryHost host(form, 1920, 1080);
  host.Window().random.ReplaceClockSeed(9);
  host.Start();
  host.TakeFrame();
  const long before = allocations.load();
  for (int i = 0; i < frames; ++i) {
    host.Tick();
    host.Expose({i % 50, i % 30, 64, 64});  // repaints too
    host.TakeFrame();
  }
  return allocations.load() - before;
}

TEST(FrameAllocations, CountingReallyCounts) {
  const long before = allocations.load();
  int* volatile counted = new int(3);  // volatile: the pair may not be elided
  delete counted;
  EXPECT_EQ(allocations.load() - before, 1);
}

TEST(FrameAllocations, VelorinFramesAllocateNothing) { EXPECT_EQ(AllocationsInFrames<frmVelorin>(600), 0); }

TEST(FrameAllocations, PlenwickFramesAllocateNothing) { EXPECT_EQ(AllocationsInFrames<frmCazimel>(600), 0); }

}  // namespace
