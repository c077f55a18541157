#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/kit/present_plan.h"
#include "platform/wayland/buffer_ring.h"
#include "tests/canvas_pixels.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// How a compositor gives buffers back, as the cases below script it.
enum class Returns {
  AtNextCommit,  // sway: the last buffer comes back once another is committed
  AtOnce,        // copied at commit, released at once
  EveryOtherFrame,  // all held, the oldest comes back only after every second frame: changes wait
  InBursts,      // nothing back until every buffer is held, then all at once
};

struct Case {
  const char* name;
  Returns returns;
  int changes_a_frame;  // scattered single pixels
  std::size_t most_buffers_made;
};

// A compositor's view: the pixels it shows, updated from each commit's
// damage only, as a compositor that keeps its own copy repaints them.
struct Screen {
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight, ~0u);
};

class BufferRingCases : public ::testing::TestWithParam<Case> {};

// Frame after frame of scattered changes: a written buffer is never one the
// compositor holds, it equals the canvas when shown, the damage has at most
// 20 rectangles and covers every pixel that changed on screen, and no more
// buffers are made than the release pattern needs.
TEST_P(BufferRingCases, ShowsTheCanvasFromFreeBuffersOnly) {
  const Case& c = GetParam();
  Canvas canvas(kWidth, kHeight, 0x000000);
  PresentPlan plan;
  plan.Resize(kWidth, kHeight);
  BufferRing ring;
  ring.Reset(kWidth, kHeight);
  std::array<std::vector<std::uint32_t>, BufferRing::kMostBuffers> memory;
  std::vector<std::size_t> held_order;  // committed buffers not yet released, oldest first
  Screen screen;
  std::mt19937 generator(7);
  std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  canvas.Dirty().Clear();
  ring.ChangedAll();

  for (int frame = 0; frame < 60; ++frame) {
    for (int i = 0; i < c.changes_a_frame; ++i) canvas.SetPixel(x(generator), y(generator), colour(generator));
    if (frame % 7 == 3) canvas.FillRect({x(generator) / 2, y(generator) / 2, 30, 12}, colour(generator));
    ring.Changed(canvas.Dirty(), plan.Plan(canvas.Dirty(), BufferRing::kDamageRectangles));
    canvas.Dirty().Clear();

    std::optional<std::size_t> slot = ring.Free();
    if (!slot && ring.CanGrow()) {
      memory[ring.Count()].assign(static_cast<std::size_t>(kWidth) * kHeight, 0xDEADBEEF);
      slot = ring.Add(memory[ring.Count()].data());
    }
    if (slot) {
      ASSERT_FALSE(ring.Held(*slot)) << "frame " << frame;
      const std::vector<PixelRect> damage = ring.Write(*slot, canvas);
      ASSERT_TRUE(ring.Held(*slot));
      EXPECT_LE(damage.size(), BufferRing::kDamageRectangles) << "frame " << frame;
      const std::vector<std::uint32_t>& buffer = memory[*slot];
      for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
          const std::size_t at = static_cast<std::size_t>(py) * kWidth + px;
          ASSERT_EQ(buffer[at], canvas.Row(py)[px]) << "buffer " << *slot << " at " << px << "," << py;
          if (Covered(damage, px, py)) screen.pixels[at] = buffer[at];
          ASSERT_EQ(screen.pixels[at], canvas.Row(py)[px]) << "undamaged change at " << px << "," << py;
        }
      }
      held_order.push_back(*slot);
    } else {
      EXPECT_EQ(ring.Count(), BufferRing::kMostBuffers);
      EXPECT_TRUE(ring.Pending());
    }

    // The compositor's answer before the next frame.
    switch (c.returns) {
      case Returns::AtNextCommit:
        while (held_order.size() > 1) {
          ring.Released(held_order.front());
          held_order.erase(held_order.begin());
        }
        break;
      case Returns::AtOnce:
        for (std::size_t held : held_order) ring.Released(held);
        held_order.clear();
        break;
      case Returns::EveryOtherFrame:
        if (frame % 2 == 1 && !held_order.empty()) {
          ring.Released(held_order.front());
          held_order.erase(held_order.begin());
        }
        break;
      case Returns::InBursts:
        if (held_order.size() == BufferRing::kMostBuffers) {
          for (std::size_t held : held_order) ring.Released(held);
          held_order.clear();
        }
        break;
    }
  }
  EXPECT_EQ(ring.Count(), c.most_buffers_made);
}

INSTANTIATE_TEST_SUITE_P(
    ReleasePatterns, BufferRingCases,
    ::testing::Values(Case{"sway_two_buffers", Returns::AtNextCommit, 100, 2},
                      Case{"released_at_once_one_buffer", Returns::AtOnce, 100, 1},
                      Case{"released_every_other_frame_changes_wait", Returns::EveryOtherFrame, 100, 2},
                      Case{"bursts_wait_for_a_release", Returns::InBursts, 300, 2}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Changes gathered while every buffer was held go out in one commit of no
// more rectangles than one frame's, covering every change.
TEST(BufferRing, WaitingChangesArePlannedAgainIntoOneFramesDamage) {
  // A full-HD screen with three frames of dots scattered about its middle,
  // as a star field gives them.
  constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
  Canvas canvas(kScreenWidth, kScreenHeight, 0x000000);
  PresentPlan plan;
  plan.Resize(kScreenWidth, kScreenHeight);
  BufferRing ring;
  ring.Reset(kScreenWidth, kScreenHeight);
  std::vector<std::uint32_t> memory(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  canvas.Dirty().Clear();
  const std::size_t slot = ring.Add(memory.data());
  ring.Write(slot, canvas);  // held from now on
  ASSERT_FALSE(ring.Free());
  std::mt19937 generator(11);
  std::uniform_int_distribution<int> x(660, 1260), y(340, 740);
  std::vector<PixelRect> dots;
  for (int frame = 0; frame < 3; ++frame) {
    for (int i = 0; i < 60; ++i) {
      const PixelRect dot{x(generator), y(generator), 1, 1};
      canvas.SetPixel(dot.x, dot.y, 0xFFFFFF);
      dots.push_back(dot);
    }
    ring.Changed(plan.Plan(canvas.Dirty(), BufferRing::kDamageRectangles));
    canvas.Dirty().Clear();
  }
  ring.Released(slot);
  const std::vector<PixelRect> damage = ring.Write(slot, canvas);
  EXPECT_LE(damage.size(), BufferRing::kDamageRectangles);
  for (const PixelRect& dot : dots) EXPECT_TRUE(Covered(damage, dot.x, dot.y)) << dot.x << "," << dot.y;
}

// A buffer is brought up to date by copying the canvas's own changes, the
// frame's dots, not the larger rectangles planned for the damage.
TEST(BufferRing, CopiesTheChangedPixelsNotThePlannedRectangles) {
  constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
  Canvas canvas(kScreenWidth, kScreenHeight, 0x000000);
  canvas.Dirty().Clear();
  PresentPlan plan;
  plan.Resize(kScreenWidth, kScreenHeight);
  BufferRing ring;
  ring.Reset(kScreenWidth, kScreenHeight);
  std::vector<std::uint32_t> memory(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  const std::size_t slot = ring.Add(memory.data());
  ring.Write(slot, canvas);
  EXPECT_EQ(ring.LastCopied(), static_cast<long long>(kScreenWidth) * kScreenHeight);  // a new buffer: all of it
  ring.Released(slot);
  std::mt19937 generator(5);
  std::uniform_int_distribution<int> x(0, kScreenWidth - 1), y(0, kScreenHeight - 1);
  for (int i = 0; i < 200; ++i) canvas.SetPixel(x(generator), y(generator), 0xC0C0C0);
  const std::vector<PixelRect>& planned = plan.Plan(canvas.Dirty(), BufferRing::kDamageRectangles);
  long long planned_area = 0;
  for (const PixelRect& rect : planned) planned_area += rect.Area();
  ring.Changed(canvas.Dirty(), planned);
  canvas.Dirty().Clear();
  const std::vector<PixelRect> damage = ring.Write(slot, canvas);
  EXPECT_LE(ring.LastCopied(), 200);
  EXPECT_GT(planned_area, 10 * ring.LastCopied());
  EXPECT_EQ(damage.size(), planned.size());
  for (int py = 0; py < kScreenHeight; ++py) {
    for (int px = 0; px < kScreenWidth; ++px) {
      ASSERT_EQ(memory[static_cast<std::size_t>(py) * kScreenWidth + px], canvas.Row(py)[px]) << px << "," << py;
    }
  }
}

// A new size drops the buffers: the next commit writes and damages all of it.
TEST(BufferRing, ANewSizeStartsOverWithTheWholeArea) {
  BufferRing ring;
  ring.Reset(kWidth, kHeight);
  std::vector<std::uint32_t> first(static_cast<std::size_t>(kWidth) * kHeight);
  Canvas canvas(100, 50, 0x123456);
  ring.Add(first.data());
  ring.Reset(100, 50);
  EXPECT_EQ(ring.Count(), 0u);
  EXPECT_TRUE(ring.Pending());
  std::vector<std::uint32_t> second(100 * 50, 0);
  const std::size_t slot = ring.Add(second.data());
  const std::vector<PixelRect> damage = ring.Write(slot, canvas);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0], (PixelRect{0, 0, 100, 50}));
  for (std::uint32_t pixel : second) ASSERT_EQ(pixel, Canvas::ToPixel(0x123456));
}

}  // namespace
