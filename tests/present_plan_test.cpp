#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/kit/present_plan.h"
#include "tests/canvas_pixels.h"

namespace {

TEST(PresentPlan, CoversEveryDirtyPixelWithFewerRectanglesInsideTheArea) {
  std::mt19937 generator(3);
  std::uniform_int_distribution<int> x(-20, 660), y(-20, 500), size(1, 40);
  PresentPlan plan;
  plan.Resize(640, 480);
  for (int frame = 0; frame < 50; ++frame) {
    DirtyRegion dirty;
    std::vector<PixelRect> added;
    for (int i = 0; i < 200; ++i) {
      const PixelRect rect{x(generator), y(generator), i % 10 == 0 ? size(generator) : 1, i % 10 == 0 ? 2 : 1};
      dirty.Add(rect);
      added.push_back(rect);
    }
    const std::vector<PixelRect>& planned = plan.Plan(dirty);
    EXPECT_LE(planned.size(), dirty.Count());
    for (const PixelRect& rect : planned) {
      ASSERT_FALSE(rect.Empty());
      ASSERT_TRUE((PixelRect{0, 0, 640, 480}).Contains(rect));
    }
    for (const PixelRect& rect : added) {
      for (int py = std::max(rect.y, 0); py < std::min(rect.Bottom(), 480); ++py) {
        for (int px = std::max(rect.x, 0); px < std::min(rect.Right(), 640); ++px) {
          ASSERT_TRUE(Covered(planned, px, py)) << px << "," << py;
        }
      }
    }
  }
}

TEST(PresentPlan, JoinsNeighboursButNotDistantRectangles) {
  PresentPlan plan;
  plan.Resize(640, 480);
  DirtyRegion dirty;
  dirty.Add({100, 100, 1, 1});
  dirty.Add({104, 102, 1, 1});   // same cell: one box
  dirty.Add({400, 300, 1, 1});   // far away: a rectangle of its own
  const std::vector<PixelRect>& planned = plan.Plan(dirty);
  EXPECT_EQ(planned, (std::vector<PixelRect>{{100, 100, 5, 3}, {400, 300, 1, 1}}));
  // The cells are empty again for the next frame.
  EXPECT_TRUE(plan.Plan(DirtyRegion{}).empty());
}

}  // namespace
