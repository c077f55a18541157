#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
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
      host.TakeFrame();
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

// The drawing area, the frame round it and the desktop's twips per pixel.
struct ProjectionCase {
  const char* name;
  WindowFrame frame;
  double twips_per_pixel;
};

const ProjectionCase kProjectionCases[] = {
    {"NoFrameAt15", {}, 15.0},
    {"TitleBarAndBorderAt15", {1, 20, 1, 1}, 15.0},
    {"UnevenFrameAt7_5", {3, 35, 5, 2}, 7.5},
    {"TitleBarAt10", {0, 24, 0, 0}, 10.0},
};

class VelorinProjection : public ::testing::TestWithParam<ProjectionCase> {};

// Every star's dot is its own offset from half the outer size, frame
// included, in twips: the stream radiates from there, not from the middle of
// the drawing area. Each lit pixel is one star's dot, one pixel, at the
// pixel its projected position falls in at the row's twips per pixel.
TEST_P(VelorinProjection, StarsRadiateFromHalfTheOuterSizeAsSinglePixels) {
  const ProjectionCase& row = GetParam();
  // Large enough that, at fewer twips a pixel, many stars still fall inside.
  constexpr int width = 640;
  constexpr int height = 400;
  frmVelorin form;
  MemoryHost host(form, width, height, row.twips_per_pixel);
  host.Window().frame = row.frame;
  host.Start();
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(host.Tick());
  const StarField& stars = form.Stars();
  const float outer_width =
      static_cast<float>((width + row.frame.left + row.frame.right) * row.twips_per_pixel);
  const float outer_height =
      static_cast<float>((height + row.frame.top + row.frame.bottom) * row.twips_per_pixel);
  EXPECT_FLOAT_EQ(form.Width(), outer_width);
  EXPECT_FLOAT_EQ(form.Height(), outer_height);
  std::set<std::pair<int, int>> dots;
  for (int index = 0; index < StarCount; ++index) {
    const double offset_x = stars.StarX[index] * 2038.0 / stars.StarDepth[index];
    const double offset_y = stars.StarY[index] * 2038.0 / stars.StarDepth[index];
    ASSERT_NEAR(stars.ScreenX[index] - offset_x, outer_width / 2, 1.0) << index;
    ASSERT_NEAR(stars.ScreenY[index] - offset_y, outer_height / 2, 1.0) << index;
    dots.insert({static_cast<int>(std::floor(stars.ScreenX[index] / row.twips_per_pixel)),
                 static_cast<int>(std::floor(stars.ScreenY[index] / row.twips_per_pixel))});
  }
  int lit = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (host.TheCanvas().ColorAt(x, y) == kBlack) continue;
      ++lit;
      EXPECT_TRUE(dots.count({x, y})) << "pixel " << x << "," << y << " is no star's dot";
    }
  EXPECT_GT(lit, 10);
}

INSTANTIATE_TEST_SUITE_P(Velorin, VelorinProjection, ::testing::ValuesIn(kProjectionCases),
                         [](const ::testing::TestParamInfo<ProjectionCase>& info) { return std::string(info.param.name); });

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
      ASSERT_TRUE(Covered(dirty, x, y)) << "frame " << frame << " pixel " << x << "," << y;
    }
    EXPECT_TRUE(host.WantsPresent());  // drawing shows at once, no Refresh needed
    host.TakeFrame();
  }
}

TEST_F(VelorinFrames, UncoveredAreaShowsTheBackgroundOnly) {
  Ticks(60);
  const PixelRect uncovered{100, 50, 120, 100};
  const Canvas& canvas = host.TheCanvas();
  // Dots were there before the area was covered, and are gone once it is
  // uncovered; the dots outside it stay.
  auto lit_in = [&](bool inside) {
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const bool in = x >= uncovered.x && x < uncovered.Right() && y >= uncovered.y && y < uncovered.Bottom();
        if (in == inside) lit += canvas.ColorAt(x, y) != kBlack;
      }
    return lit;
  };
  ASSERT_GT(lit_in(true), 0) << "nothing to uncover: no dot in the area";
  const int outside = lit_in(false);
  ASSERT_GT(outside, 0);
  host.Expose(uncovered);
  EXPECT_EQ(lit_in(false), outside);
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
  // X keysyms, Linux input codes (Wayland) and Windows virtual keys alike.
  for (int key : {int{'a'}, 27, 13, 0xFFBE, 59, 0x70}) host.PressKey(key, 1);
  EXPECT_FALSE(host.Unloaded());
  EXPECT_EQ(Pixels(host.TheCanvas()), before);
}

}  // namespace
