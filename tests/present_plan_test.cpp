#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/kit/present_plan.h"
#include "tests/canvas_pixels.h"

namespace {

TEST(PresentPlan, CoversEveryDirtyPixelWithFewerRectanglesInsideTheArea) {
  // With the compositors' limit and with none (the X11 port's).
  for (const std::size_t most : {PresentPlan::kMostRectangles, PresentPlan::kUnlimited}) {
    SCOPED_TRACE(most == PresentPlan::kUnlimited ? "unlimited" : "at most 20");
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
      const std::vector<PixelRect>& planned = plan.Plan(dirty, most);
      EXPECT_LE(planned.size(), std::min(dirty.Count(), most));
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
}

TEST(PresentPlan, KeepsToTheCountAskedAndWithNoLimitToTheDotsThemselves) {
  // 64 dots, each alone in its row of cells, so step 1 can join none of
  // them: with no limit the plan is the dots themselves; with a limit, the
  // coarser cells and the merges bring it down to that many at the most.
  struct Case {
    const char* name;
    std::size_t most;
    std::size_t rectangles;
  };
  const Case cases[] = {
      {"unlimited, as the X11 port plans", PresentPlan::kUnlimited, 64},
      {"the compositors' limit", PresentPlan::kMostRectangles, PresentPlan::kMostRectangles},
      {"one", 1, 1},
      {"none asked counts as one", 0, 1},
  };
  std::vector<PixelRect> dots;
  DirtyRegion dirty;
  for (int i = 0; i < 64; ++i) {
    dots.push_back({29 * i, 16 * i + 3, 1, 1});
    dirty.Add(dots.back());
  }
  for (const Case& c : cases) {
    PresentPlan plan;
    plan.Resize(1920, 1080);
    const std::vector<PixelRect>& planned = plan.Plan(dirty, c.most);
    if (c.most == PresentPlan::kUnlimited) {
      EXPECT_EQ(planned, dots) << c.name;
    } else {
      EXPECT_LE(planned.size(), c.rectangles) << c.name;
      EXPECT_FALSE(planned.empty()) << c.name;
    }
    for (const PixelRect& dot : dots) ASSERT_TRUE(Covered(planned, dot.x, dot.y)) << c.name << ": " << dot.x << "," << dot.y;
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

TEST(PresentPlan, JoinsAlongARowExactlyWhileThatWastesFewerPixelsThanACell) {
  // Two 1x16 columns in neighbouring cells of one row: joining them wastes
  // the pixels between, 16 a column of gap.
  struct Case {
    const char* name;
    int gap_columns;
    std::size_t rectangles;
  };
  const Case cases[] = {
      {"15 columns apart: 240 wasted, joined", 15, 1},
      {"16 columns apart: 256 wasted, a cell's worth, kept apart", 16, 2},
  };
  for (const Case& c : cases) {
    PresentPlan plan;
    plan.Resize(640, 480);
    DirtyRegion dirty;
    dirty.Add({15, 0, 1, 16});
    dirty.Add({16 + c.gap_columns, 0, 1, 16});
    EXPECT_EQ(plan.Plan(dirty).size(), c.rectangles) << c.name;
  }
}

TEST(PresentPlan, NeverMoreThanTwentyRectanglesAndScatteredDotsStayApart) {
  // 200 single dots in four far-apart clusters of a 1920x1080 screen: the
  // plan keeps to the limit and covers far less than the clusters' bounding box.
  std::mt19937 generator(5);
  std::uniform_int_distribution<int> offset(0, 60);
  const PixelRect corners[] = {{20, 20, 0, 0}, {1800, 30, 0, 0}, {40, 990, 0, 0}, {1820, 1000, 0, 0}};
  PresentPlan plan;
  plan.Resize(1920, 1080);
  DirtyRegion dirty;
  std::vector<PixelRect> dots;
  for (int i = 0; i < 200; ++i) {
    const PixelRect& corner = corners[i % 4];
    const PixelRect dot{corner.x + offset(generator), corner.y + offset(generator), 1, 1};
    dirty.Add(dot);
    dots.push_back(dot);
  }
  const std::vector<PixelRect>& planned = plan.Plan(dirty);
  EXPECT_LE(planned.size(), PresentPlan::kMostRectangles);
  long long area = 0;
  for (const PixelRect& rect : planned) area += rect.Area();
  EXPECT_LE(area, 4 * 61 * 61);
  for (const PixelRect& dot : dots) ASSERT_TRUE(Covered(planned, dot.x, dot.y)) << dot.x << "," << dot.y;
}

}  // namespace
