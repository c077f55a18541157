#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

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

// The compositor's answer after `frame`: the buffers it gives back of those
// it holds (`held`, oldest first), as `returns` says.
void GiveBack(Returns returns, int frame, BufferRing& ring, std::vector<std::size_t>& held) {
  const auto release_oldest = [&] {
    ring.Released(held.front());
    held.erase(held.begin());
  };
  switch (returns) {
    case Returns::AtNextCommit:
      while (held.size() > 1) release_oldest();
      break;
    case Returns::AtOnce:
      for (std::size_t buffer : held) ring.Released(buffer);
      held.clear();
      break;
    case Returns::EveryOtherFrame:
      if (frame % 2 == 1 && !held.empty()) release_oldest();
      break;
    case Returns::InBursts:
      if (held.size() == BufferRing::kMostBuffers) {
        for (std::size_t buffer : held) ring.Released(buffer);
        held.clear();
      }
      break;
  }
}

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
    GiveBack(c.returns, frame, ring, held_order);
  }
  EXPECT_EQ(ring.Count(), c.most_buffers_made);
}

// The canvas kept in the ring's buffers, as ShmSurface lends them.
class RingMemory final : public PixelMemory {
 public:
  RingMemory(BufferRing& ring, std::uint32_t spare) : ring_(ring), spare_(spare) {}
  std::uint32_t* Lend(int width, int height) override { return ring_.LendBlack(width, height); }
  void Return(std::uint32_t* /*pixels*/) override {}
  std::uint32_t Spare() const override { return spare_; }

 private:
  BufferRing& ring_;
  std::uint32_t spare_;
};

constexpr std::uint32_t kOpaque = 0xFF000000;

// Frame after frame drawn straight into the buffers: the canvas is never in
// a buffer the compositor holds when it is drawn, every committed buffer is
// the picture a canvas of its own draws (with the spare byte set in every
// pixel), the damage covers every change on screen, and the canvas moves on
// to a free buffer after each commit.
TEST_P(BufferRingCases, DrawsInTheBuffersThemselves) {
  const Case& c = GetParam();
  BufferRing ring;
  ring.Reset(kWidth, kHeight, kOpaque);
  RingMemory lender(ring, kOpaque);
  std::array<std::vector<std::uint32_t>, BufferRing::kMostBuffers> memory;
  const auto grow = [&] {
    memory[ring.Count()].assign(static_cast<std::size_t>(kWidth) * kHeight, kOpaque);
    return ring.Add(memory[ring.Count()].data(), true);
  };
  grow();
  Canvas canvas(kWidth, kHeight, 0x000000, &lender);
  Canvas own(kWidth, kHeight, 0x000000);
  ASSERT_TRUE(canvas.InLentMemory());
  PresentPlan plan;
  plan.Resize(kWidth, kHeight);
  std::vector<std::size_t> held_order;
  Screen screen;
  std::mt19937 generator(7);
  std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  int drawn = 0, commits = 0;
  for (int frame = 0; frame < 60; ++frame) {
    if (!ring.CanvasHeld()) {
      ++drawn;
      for (Canvas* target : {&canvas, &own}) {
        std::mt19937 same = generator;
        for (int i = 0; i < c.changes_a_frame; ++i) target->SetPixel(x(same), y(same), colour(same));
        if (frame % 7 == 3) target->FillRect({x(same) / 2, y(same) / 2, 30, 12}, colour(same));
        if (frame % 5 == 1) target->Ellipse(x(same), y(same), x(same), y(same), colour(same), colour(same));
        if (frame % 11 == 6) target->FillRect({x(same) / 2, y(same) / 2, 90, 50}, 0x000000);
        if (target == &own) generator = same;
      }
      ring.Changed(canvas.Dirty(), plan.Plan(canvas.Dirty(), BufferRing::kDamageRectangles));
      canvas.Dirty().Clear();
      ASSERT_EQ(ring.Current().has_value(), true);
      const std::size_t slot = *ring.Current();
      ASSERT_FALSE(ring.Held(slot));
      ASSERT_EQ(canvas.Row(0), memory[slot].data());
      const std::vector<PixelRect> damage = ring.Write(slot, canvas);
      ++commits;
      EXPECT_EQ(ring.LastCopied(), 0);  // drawn there already
      EXPECT_LE(damage.size(), BufferRing::kDamageRectangles);
      for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
          const std::size_t at = static_cast<std::size_t>(py) * kWidth + px;
          ASSERT_EQ(memory[slot][at], own.Row(py)[px] | kOpaque) << "buffer " << slot << " at " << px << "," << py;
          if (Covered(damage, px, py)) screen.pixels[at] = memory[slot][at];
          ASSERT_EQ(screen.pixels[at], own.Row(py)[px] | kOpaque) << "undamaged change at " << px << "," << py;
        }
      }
      held_order.push_back(slot);
    }
    // The port moves the canvas on once it has committed, with one more
    // buffer where the compositor holds all there are, and again after
    // each answer of the compositor; without an answer it waits.
    if (ring.CanvasHeld() && ring.CanGrow()) grow();
    ring.MoveCanvasOn(canvas);
    const std::size_t held_before = held_order.size();
    GiveBack(c.returns, frame, ring, held_order);
    if (held_order.size() < held_before) ring.MoveCanvasOn(canvas);
  }
  EXPECT_EQ(Pixels(canvas), Pixels(own));
  // The canvas never waits in the one buffer there is.
  EXPECT_EQ(ring.Count(), BufferRing::kMostBuffers);
  EXPECT_EQ(commits, drawn);
  // Patterns that give a buffer back in time for the next tick never stop
  // the drawing.
  if (c.returns == Returns::AtNextCommit || c.returns == Returns::AtOnce) {
    EXPECT_EQ(drawn, 60);
  }
}

// Fresh anonymous pages of a full-HD buffer, all 0 (black with no spare
// byte), and how many of them were written.
struct Pages {
  explicit Pages(std::size_t pixels) : bytes(pixels * 4) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    pixels_at = memory == MAP_FAILED ? nullptr : static_cast<std::uint32_t*>(memory);
  }
  ~Pages() {
    if (pixels_at != nullptr) munmap(pixels_at, bytes);
  }
  std::size_t Touched() const {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    mincore(pixels_at, bytes, resident.data());
    std::size_t touched = 0;
    for (unsigned char r : resident) touched += r & 1u;
    return touched;
  }
  std::size_t bytes;
  std::uint32_t* pixels_at;
};

// A second buffer made black takes only the canvas's ink when the canvas
// moves into it: a star field's scattered dots write a page each, a disc
// its rows, and the black pages are never touched; the canvas there is the
// picture it was.
TEST(BufferRing, ACanvasMovingIntoABlackBufferWritesOnlyItsInk) {
  constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
  constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
  struct Picture {
    const char* name;
    void (*draw)(Canvas&);
    std::size_t most_pages;
  };
  const Picture pictures[] = {
      {"100 scattered dots", [](Canvas& canvas) {
         for (int i = 0; i < 100; ++i) canvas.SetPixel((i * 397) % 1920, (i * 211) % 1080, 0xC0C0C0);
       }, 100},
      {"a disc and a black hole in a fill", [](Canvas& canvas) {
         canvas.Ellipse(500, 300, 540, 340, 0xFF0000, 0x00FF00);
         canvas.FillRect({1000, 600, 64, 20}, 0x0000FF);
         canvas.FillRect({1010, 605, 10, 10}, 0x000000);
       }, 80},
      {"dots drawn, then the whole canvas cleared", [](Canvas& canvas) {
         for (int i = 0; i < 100; ++i) canvas.SetPixel((i * 397) % 1920, (i * 211) % 1080, 0xC0C0C0);
         canvas.FillRect(canvas.Bounds(), 0x000000);
       }, 0},
  };
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    BufferRing ring;
    ring.Reset(kScreenWidth, kScreenHeight);
    RingMemory lender(ring, 0);
    Pages first(kPixels), second(kPixels);
    ASSERT_NE(first.pixels_at, nullptr);
    ASSERT_NE(second.pixels_at, nullptr);
    ring.Add(first.pixels_at, true);
    Canvas canvas(kScreenWidth, kScreenHeight, 0x000000, &lender);
    Canvas own(kScreenWidth, kScreenHeight, 0x000000);
    ASSERT_EQ(canvas.Row(0), first.pixels_at);
    picture.draw(canvas);
    picture.draw(own);
    ring.Changed(canvas.Dirty(), {canvas.Bounds()});
    canvas.Dirty().Clear();
    ring.Write(0, canvas);  // held by the compositor now
    EXPECT_FALSE(ring.MoveCanvasOn(canvas));  // nowhere to go yet
    ASSERT_TRUE(ring.CanGrow());
    ring.Add(second.pixels_at, true);
    ASSERT_TRUE(ring.MoveCanvasOn(canvas));
    EXPECT_EQ(canvas.Row(0), second.pixels_at);
    EXPECT_LE(second.Touched(), picture.most_pages);
    EXPECT_EQ(Pixels(canvas), Pixels(own));
  }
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
