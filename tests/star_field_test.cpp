#include <gtest/gtest.h>

#include "tests/scripted_random.h"
#include "velorin/star_field.h"

namespace {

// Draw i is i / 1024: exact in float, and each star's three values tell
// which draws it took.
ScriptedRandom Counting() {
  return ScriptedRandom([](std::size_t i) { return static_cast<float>(i % 1024) / 1024.0f; });
}

TEST(InitStars, DrawsXThenYThenZStarByStar) {
  StarField stars;
  ScriptedRandom random = Counting();
  stars.InitStars(random);
  EXPECT_EQ(random.Draws(), 303u);
  EXPECT_EQ(random.Seeds(), 0);  // the sequence runs on from its fixed start
  for (int k = 0; k < StarCount; ++k) {
    EXPECT_EQ(stars.StarX[k], static_cast<float>(3 * k - 512)) << k;
    EXPECT_EQ(stars.StarY[k], static_cast<float>(3 * k + 1 - 512)) << k;
    // floor((3k + 2) / 1024 * 512) - 256
    EXPECT_EQ(stars.StarZ[k], (3 * k + 2) / 2 - 256) << k;
  }
  EXPECT_EQ(stars.Zoom, 2038);
  EXPECT_EQ(stars.DepthOffset, 256);
  EXPECT_EQ(stars.StarSpeed, -1);
}

TEST(InitStars, ExtremeDrawsGiveTheEndsOfTheRanges) {
  const float kJustBelowOne = 1.0f - 1.0f / 16777216.0f;
  for (const auto& [r, x, z] : {std::tuple{0.0f, -512.0f, -256}, std::tuple{kJustBelowOne, 511.0f, 255}}) {
    StarField stars;
    ScriptedRandom random([r = r](std::size_t) { return r; });
    stars.InitStars(random);
    EXPECT_EQ(stars.StarX[100], x);
    EXPECT_EQ(stars.StarY[0], x);
    EXPECT_EQ(stars.StarZ[50], z);
  }
}

TEST(InitStars, KeepsProjectedPositions) {
  StarField stars;
  ScriptedRandom random = Counting();
  stars.InitStars(random);
  stars.StepStar(7, 9000.0f, 6000.0f);
  const float x = stars.ScreenX[7];
  const float y = stars.ScreenY[7];
  stars.InitStars(random);
  EXPECT_EQ(stars.ScreenX[7], x);
  EXPECT_EQ(stars.ScreenY[7], y);
}

// A star set with everything zero but the constants, for placing single stars.
StarField Constants() {
  StarField stars;
  ScriptedRandom random([](std::size_t) { return 0.5f; });
  stars.InitStars(random);
  return stars;
}

TEST(StepStar, DepthWrapAndGrey) {
  struct Case {
    std::int16_t z_before;
    std::int16_t z_after;
    std::int16_t depth;
    ColorValue color;
  };
  const Case cases[] = {
      {-256, 255, 511, 0x010101},   // passes the near limit at once, reappears far away
      {-255, 255, 511, 0x010101},
      {255, 254, 510, 0x020202},
      {2, 1, 257, 0xFFFFFF},        // grey 255
      {1, 0, 256, 0xFFFFFF},        // grey 256 counts as 255
      {-254, -255, 1, 0xFFFFFF},    // the nearest depth
      {100, 99, 355, 0x9D9D9D},
  };
  for (const auto& c : cases) {
    StarField stars = Constants();
    stars.StarZ[3] = c.z_before;
    EXPECT_EQ(stars.StepStar(3, 9600.0f, 7200.0f), c.color) << c.z_before;
    EXPECT_EQ(stars.StarZ[3], c.z_after) << c.z_before;
    EXPECT_EQ(stars.StarDepth[3], c.depth) << c.z_before;
  }
}

TEST(StepStar, ProjectsInSinglePrecisionAboutHalfTheOuterSize) {
  struct Case {
    float star;
    std::int16_t z_before;  // steps to depth z_before - 1 + 256
    float outer;
    float expected;
  };
  const Case cases[] = {
      {0.0f, 100, 12000.0f, 6000.0f},
      {-512.0f, -254, 19200.0f, -1043456.0f + 9600.0f},  // the near limit: the full product
      {511.0f, -252, 19201.0f, 356739.84375f},
      // Rounded at each step in float; computed in double and rounded once it
      // would come out -65231.26953125 and 6149.48681640625.
      {-508.0f, -242, 28815.0f, -65231.265625f},
      {-508.0f, 45, 19201.0f, 6149.486328125f},
  };
  for (const auto& c : cases) {
    StarField stars = Constants();
    stars.StarX[9] = c.star;
    stars.StarY[9] = c.star;
    stars.StarZ[9] = c.z_before;
    stars.StepStar(9, c.outer, c.outer);
    EXPECT_EQ(stars.ScreenX[9], c.expected) << c.star << " " << c.z_before;
    EXPECT_EQ(stars.ScreenY[9], c.expected) << c.star << " " << c.z_before;
  }
}

TEST(StepStar, StarOnTheCentreLineStaysThereAndEveryDepthRecursEvery511Steps) {
  StarField stars = Constants();
  stars.StarX[0] = 0.0f;
  stars.StarZ[0] = -256;
  stars.StepStar(0, 8000.0f, 6000.0f);
  EXPECT_EQ(stars.StarZ[0], 255);  // the first step
  for (int step = 2; step <= 511; ++step) {
    stars.StepStar(0, 8000.0f, 6000.0f);
    ASSERT_EQ(stars.ScreenX[0], 4000.0f) << step;
  }
  EXPECT_EQ(stars.StarZ[0], -255);  // the 511th
  stars.StepStar(0, 8000.0f, 6000.0f);
  EXPECT_EQ(stars.StarZ[0], 255);  // and round again
}

}  // namespace
