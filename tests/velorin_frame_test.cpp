#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "platform/memory/memory_host.h"
#include "tests/canvas_pixels.h"
#include "velorin/frm_velorin.h"

namespace {

constexpr ColorValue kBlack = 0x000000;
constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The pixel a star's projected position falls in, at 15 twips a pixel.
std::pair<int, int> PixelOf(const StarField& stars, int index) {
  return {static_cast<int>(std::floor(stars.ScreenX[index] / 15.0)),
          static_cast<int>(std::floor(stars.ScreenY[index] / 15.0))};
}

class VelorinFrames : public ::testing::Test {
 protected:
  void SetUp() override { host.Start(); }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(host.Tick());
      host.Present();
    }
  }

  frmVelorin form;
  MemoryHost host{form, kWidth, kHeight};
};

TEST_F(VelorinFrames, StartsBlackWithTheStarsFilledAndTicking) {
  for (ColorValue pixel : Pixels(host.TheCanvas())) ASSERT_EQ(pixel, kBlack);
  EXPECT_EQ(form.Stars().Zoom, 2038);
  EXPECT_TRUE(host.Tick());
}

TEST_F(VelorinFrames, FirstFrameErasesAtTheOrigin) {
  host.Window().canvas.SetPixel(0, 0, 0xFFFFFF);
  Ticks(1);
  for (int index = 0; index < StarCount; ++index) ASSERT_NE(PixelOf(form.Stars(), index), std::make_pair(0, 0));
  EXPECT_EQ(host.TheCanvas().ColorAt(0, 0), kBlack);
}

TEST_F(VelorinFrames, EveryLitPixelIsAStarsDotInItsGrey) {
  Ticks(40);
  const StarField& stars = form.Stars();
  std::set<std::pair<int, int>> dots;
  int inside = 0;
  for (int index = 0; index < StarCount; ++index) {
    const auto [x, y] = PixelOf(stars, index);
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
    ++inside;
    dots.insert({x, y});
  }
  const Canvas& canvas = host.TheCanvas();
  int lit = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const ColorValue pixel = canvas.ColorAt(x, y);
      if (pixel == kBlack) continue;
      ++lit;
      EXPECT_TRUE(dots.count({x, y})) << "stray pixel at " << x << "," << y;
      EXPECT_TRUE(RedOf(pixel) == GreenOf(pixel) && GreenOf(pixel) == BlueOf(pixel)) << "not grey";
    }
  // A later star's erase may cut into an earlier dot, but most stay lit.
  EXPECT_GT(inside, 10);
  EXPECT_GE(lit, static_cast<int>(dots.size()) * 9 / 10);
}

TEST_F(VelorinFrames, StreamRadiatesFromHalfTheOuterSize) {
  // With no frame the outer size is the drawing area, so the stars spread
  // about its middle: on average they sit there.
  Ticks(1);
  double sum_x = 0, sum_y = 0;
  for (int index = 0; index < StarCount; ++index) {
    const StarField& stars = form.Stars();
    sum_x += stars.ScreenX[index] - stars.StarX[index] * 2038.0 / stars.StarDepth[index];
    sum_y += stars.ScreenY[index] - stars.StarY[index] * 2038.0 / stars.StarDepth[index];
  }
  EXPECT_NEAR(sum_x / StarCount, kWidth * 15 / 2.0, 0.5);
  EXPECT_NEAR(sum_y / StarCount, kHeight * 15 / 2.0, 0.5);
}

TEST_F(VelorinFrames, ThePictureRecursEvery511Ticks) {
  Ticks(2);
  const auto early = Pixels(host.TheCanvas());
  Ticks(511);
  EXPECT_EQ(Pixels(host.TheCanvas()), early);
}

TEST_F(VelorinFrames, EveryRunShowsTheSameStars) {
  frmVelorin other_form;
  MemoryHost other(other_form, kWidth, kHeight);
  other.Start();
  Ticks(30);
  for (int i = 0; i < 30; ++i) other.Tick();
  EXPECT_EQ(Pixels(other.TheCanvas()), Pixels(host.TheCanvas()));
}

TEST_F(VelorinFrames, ChangedPixelsLieInTheFramesDirtyRectangles) {
  for (int frame = 0; frame < 30; ++frame) {
    const auto before = Pixels(host.TheCanvas());
    ASSERT_TRUE(host.Tick());
    const auto after = Pixels(host.TheCanvas());
    const DirtyRegion& dirty = host.TheCanvas().Dirty();
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (after[i] == before[i]) continue;
      const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
      bool covered = false;
      for (const PixelRect& rect : dirty) covered |= x >= rect.x && x < rect.Right() && y >= rect.y && y < rect.Bottom();
      ASSERT_TRUE(covered) << "frame " << frame << " pixel " << x << "," << y;
    }
    EXPECT_TRUE(host.WantsPresent());  // drawing shows at once, no Refresh needed
    host.Present();
  }
}

TEST_F(VelorinFrames, UncoveredAreaShowsTheBackgroundOnly) {
  Ticks(60);
  const PixelRect uncovered{100, 50, 120, 100};
  host.Expose(uncovered);
  const Canvas& canvas = host.TheCanvas();
  for (int y = uncovered.y; y < uncovered.Bottom(); ++y)
    for (int x = uncovered.x; x < uncovered.Right(); ++x) ASSERT_EQ(canvas.ColorAt(x, y), kBlack);
  EXPECT_TRUE(host.WantsPresent());
  // The stars there come back as they move on.
  Ticks(1);
  int lit = 0;
  for (int y = uncovered.y; y < uncovered.Bottom(); ++y)
    for (int x = uncovered.x; x < uncovered.Right(); ++x) lit += canvas.ColorAt(x, y) != kBlack;
  EXPECT_GT(lit, 0);
}

TEST_F(VelorinFrames, KeysChangeNothing) {
  Ticks(5);
  const auto before = Pixels(host.TheCanvas());
  for (int key : {int{'a'}, 27, 13, 0x4000003A}) host.PressKey(key, 1);
  EXPECT_FALSE(host.Unloaded());
  EXPECT_EQ(Pixels(host.TheCanvas()), before);
}

}  // namespace
