/*
 * Checks a canvas pixel by pixel: where circles, fills and ellipses land, what a resize keeps, and
 * what the canvas records about itself. Tests draw, then read back through ColorAt, counting any
 * pixel that differs from the background as painted. Two records are held against the pixels:
 * Dirty() must cover what changed since it was last cleared, and DotInk() together with Ink() must
 * cover what is not black. The random tests use fixed seeds and compare with a snapshot or with a
 * second canvas erased pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/kit/canvas.h"
#include "tests/canvas_pixels.h"

namespace {

constexpr ColorValue kBlack = 0x000000;
constexpr ColorValue kGrey = 0x808080;
constexpr ColorValue kWhite = 0xFFFFFF;

// The pixels of a canvas that are not `background`.
std::vector<std::pair<int, int>> PaintedPixels(const Canvas& canvas, ColorValue background) {
  // Filled row by row from the top, so canvases with the same painted pixels give equal lists.
  std::vector<std::pair<int, int>> painted;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.ColorAt(x, y) != background) painted.emplace_back(x, y);
  return painted;
}

TEST(CanvasCircle, SubPixelCircleIsThePixelContainingTheCentre) {
  struct Case {
    double x, y;
    int pixel_x, pixel_y;
  };
  // Fractions near 1 tell rounding down from rounding to nearest: 31.999 must stay in column 31,
  // the last of 32, and 5.999 in row 5.
  const Case cases[] = {{10.3, 20.7, 10, 20}, {0.0, 0.0, 0, 0}, {31.999, 23.999, 31, 23}, {5.0, 5.999, 5, 5}};
  for (const auto& c : cases) {
    Canvas canvas(32, 24, kBlack);
    canvas.Circle(c.x, c.y, 1.0 / 3.0, kGrey);
    const auto painted = PaintedPixels(canvas, kBlack);
    ASSERT_EQ(painted.size(), 1u) << c.x << "," << c.y;
    EXPECT_EQ(painted[0], std::make_pair(c.pixel_x, c.pixel_y));
    EXPECT_EQ(canvas.ColorAt(c.pixel_x, c.pixel_y), kGrey);
    // The erase at the same centre takes exactly that dot away again.
    canvas.Circle(c.x, c.y, 1.0 / 3.0, kBlack);
    EXPECT_TRUE(PaintedPixels(canvas, kBlack).empty());
  }
}

TEST(CanvasCircle, CentresOutsideOrNotFiniteDrawNothing) {
  const double kHuge = 1e6 / 15.0;
  const double kInf = std::numeric_limits<double>::infinity();
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // -0.001 must miss the canvas, though cutting off its fraction would give 0 and light an edge
  // pixel. 32.0 and 24.0 are the first positions past the right and bottom edges; 1e300, infinity
  // and NaN have no int value at all.
  const std::pair<double, double> centres[] = {
      {-0.001, 5},  {5, -0.001}, {32.0, 5},  {5, 24.0},  {-kHuge, -kHuge}, {kHuge, kHuge},
      {-1e300, 5},  {1e300, 5},  {kInf, 5},  {5, -kInf}, {kNaN, 5},        {5, kNaN},
  };
  for (const auto& [x, y] : centres) {
    Canvas canvas(32, 24, kBlack);
    // Emptied so that the check below speaks of Circle alone.
    canvas.Dirty().Clear();
    canvas.Circle(x, y, 1.0 / 3.0, kWhite);
    EXPECT_TRUE(PaintedPixels(canvas, kBlack).empty()) << x << "," << y;
    EXPECT_TRUE(canvas.Dirty().Empty()) << x << "," << y;
  }
  // A larger circle reaches in only as far as its ring does.
  Canvas canvas(32, 24, kBlack);
  // Radius 4 lights pixel centres up to about 4.5 away. From x = -4.6 the nearest column centre,
  // 0.5, is 5.1 away; from y = 28.6 the last row centre, 23.5, is also 5.1 away.
  for (const auto& [x, y] : {std::pair{-4.6, 5.0}, std::pair{5.0, 28.6}, std::pair{kHuge, 5.0}, std::pair{kNaN, kNaN}}) {
    canvas.Circle(x, y, 4.0, kWhite);
  }
  canvas.Circle(5.0, 5.0, kInf, kWhite);
  EXPECT_TRUE(PaintedPixels(canvas, kBlack).empty());
  // The centre of pixel (0, 5) is (0.5, 5.5), about 3.93 from here, so the ring reaches it.
  canvas.Circle(-3.4, 5.0, 4.0, kWhite);
  EXPECT_EQ(canvas.ColorAt(0, 5), kWhite);
}

TEST(CanvasCircle, LargerCircleIsARingClippedAtTheEdges) {
  Canvas canvas(20, 20, kBlack);
  canvas.Circle(10.0, 10.0, 4.0, kWhite);
  EXPECT_EQ(canvas.ColorAt(10, 10), kBlack);  // outline only
  EXPECT_EQ(canvas.ColorAt(13, 9), kWhite);   // centre (13.5, 9.5) lies 3.54 away
  EXPECT_EQ(canvas.ColorAt(6, 10), kWhite);
  const auto painted = PaintedPixels(canvas, kBlack);
  for (const auto& [x, y] : painted) {
    // Distances are taken from pixel centres, which is also why 19 - x mirrors x about 10: column
    // 6 has its centre at 6.5 and column 13 at 13.5.
    const double distance = std::hypot(x + 0.5 - 10.0, y + 0.5 - 10.0);
    EXPECT_NEAR(distance, 4.0, 0.5) << x << "," << y;
    // Symmetric about the centre.
    EXPECT_EQ(canvas.ColorAt(19 - x, y), kWhite);
    EXPECT_EQ(canvas.ColorAt(x, 19 - y), kWhite);
  }
  // Centred on a corner, only the quarter inside the canvas is drawn.
  Canvas corner(20, 20, kBlack);
  corner.Circle(0.0, 0.0, 4.0, kWhite);
  const auto quarter = PaintedPixels(corner, kBlack);
  EXPECT_FALSE(quarter.empty());
  EXPECT_LT(quarter.size(), painted.size());
}

TEST(CanvasDirty, EveryChangedPixelLiesInsideTheDirtyRectangles) {
  std::mt19937 generator(1);
  // One range serves both axes, so some circles are cut by an edge and many miss the 200 rows
  // altogether.
  std::uniform_real_distribution<double> coordinate(-10.0, 330.0);
  Canvas canvas(320, 200, kBlack);
  for (int frame = 0; frame < 20; ++frame) {
    std::vector<ColorValue> before;
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x) before.push_back(canvas.ColorAt(x, y));
    canvas.Dirty().Clear();
    for (int i = 0; i < 400; ++i) {  // more changes than the region has rectangles
      // Green and blue of 1 keep the colour from ever being black, so each circle that lands on
      // black changes pixels.
      const ColorValue color = MakeColor(i % 256, 1, 1);
      canvas.Circle(coordinate(generator), coordinate(generator), i % 3 == 0 ? 2.5 : 0.33, color);
    }
    canvas.FillRect({frame * 7, frame * 5, 30, 9}, kGrey);
    ASSERT_LE(canvas.Dirty().Count(), DirtyRegion::kCapacity);
    for (int y = 0; y < canvas.Height(); ++y) {
      for (int x = 0; x < canvas.Width(); ++x) {
        // Checked one way only: a changed pixel must be covered, but a covered one may be
        // unchanged, since many scattered shapes have to fit in at most kCapacity rectangles.
        if (canvas.ColorAt(x, y) != before[static_cast<std::size_t>(y) * canvas.Width() + x]) {
          ASSERT_TRUE(Covered(canvas.Dirty(), x, y)) << "frame " << frame << " pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(CanvasDirty, UnchangedPixelsAreNotReported) {
  Canvas canvas(16, 16, kBlack);
  canvas.Dirty().Clear();
  canvas.SetPixel(3, 3, kBlack);
  canvas.FillRect({0, 0, 16, 16}, kBlack);
  EXPECT_TRUE(canvas.Dirty().Empty());
  canvas.SetPixel(3, 4, kWhite);
  canvas.SetPixel(9, 12, kWhite);
  // Forgets the dots' own reports, leaving only what the fill adds.
  canvas.Dirty().Clear();
  canvas.FillRect({0, 0, 16, 16}, kBlack);  // clears only where the two dots were
  // Reported: the box round what changed, not the whole fill.
  const std::vector<PixelRect> reported(canvas.Dirty().begin(), canvas.Dirty().end());
  // Columns 3 to 9 make a width of 7, rows 4 to 12 a height of 9.
  EXPECT_EQ(reported, (std::vector<PixelRect>{{3, 4, 7, 9}}));
}

TEST(CanvasFill, ClipsToTheCanvas) {
  Canvas canvas(8, 6, kBlack);
  // Ends at column -3 + 5 = 2 and row -2 + 4 = 2, both exclusive, so a 2x2 corner is left.
  canvas.FillRect({-3, -2, 5, 4}, kWhite);
  canvas.FillRect({6, 4, 100, 100}, kGrey);
  canvas.FillRect({50, 50, 4, 4}, kWhite);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const ColorValue expected = (x < 2 && y < 2) ? kWhite : (x >= 6 && y >= 4) ? kGrey : kBlack;
      EXPECT_EQ(canvas.ColorAt(x, y), expected) << x << "," << y;
    }
}

TEST(CanvasFill, BlackFillGivesTheSamePixelsAsAFullFill) {
  // The black fill visits only what may not be black; a reference canvas
  // filled pixel by pixel must come out the same on random frames.
  std::mt19937 generator(7);
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(generator); };
  Canvas fast(96, 64, MakeColor(192, 192, 192));
  Canvas reference(96, 64, MakeColor(192, 192, 192));
  for (int frame = 0; frame < 300; ++frame) {
    const int shapes = uniform(0, 60);
    for (int i = 0; i < shapes; ++i) {
      // Random values are drawn once and used for both canvases; drawn inside the loops below,
      // they would give each canvas a different shape.
      const ColorValue color = MakeColor(uniform(0, 255), uniform(0, 255), uniform(0, 255));
      const int x = uniform(-8, 100), y = uniform(-8, 70), size = uniform(0, 12);
      switch (uniform(0, 3)) {
        case 0:
          for (Canvas* canvas : {&fast, &reference}) canvas->Ellipse(x, y, x + size, y + size, color, color);
          break;
        case 1:
          for (Canvas* canvas : {&fast, &reference}) canvas->Circle(x + 0.5, y + 0.25, size / 3.0, color);
          break;
        case 2:
          for (Canvas* canvas : {&fast, &reference}) canvas->SetPixel(x, y, color);
          break;
        default:
          for (Canvas* canvas : {&fast, &reference}) canvas->FillRect({x, y, size, size / 2}, color);
          break;
      }
    }
    // Resized with the picture in place and before the erase, so the record of what may not be
    // black has to survive a change of size.
    if (frame % 50 == 49) {
      const int width = uniform(1, 120), height = uniform(1, 80);
      fast.Resize(width, height, kBlack);
      reference.Resize(width, height, kBlack);
    }
    // Every third frame erases the whole canvas. The others erase a part that may be empty or hang
    // over an edge, leaving old ink for later frames.
    const PixelRect clear = frame % 3 == 0 ? fast.Bounds() : PixelRect{uniform(-10, 60), uniform(-10, 40), uniform(0, 90), uniform(0, 60)};
    fast.FillRect(clear, kBlack);
    for (int y = 0; y < reference.Height(); ++y)
      for (int x = 0; x < reference.Width(); ++x)
        if (x >= clear.x && x < clear.Right() && y >= clear.y && y < clear.Bottom()) reference.SetPixel(x, y, kBlack);
    ASSERT_EQ(PaintedPixels(fast, kBlack), PaintedPixels(reference, kBlack)) << "frame " << frame;
    for (const auto& [x, y] : PaintedPixels(fast, kBlack)) {
      ASSERT_EQ(fast.ColorAt(x, y), reference.ColorAt(x, y));
      // The rule the black fill rests on: a pixel that is not black lies in the DotInk box or in
      // an Ink rectangle. One outside both could be passed over by a later erase and stay lit.
      const PixelRect& dots = fast.DotInk();
      const bool in_dots = x >= dots.x && x < dots.Right() && y >= dots.y && y < dots.Bottom();
      ASSERT_TRUE(in_dots || Covered(fast.Ink(), x, y)) << "frame " << frame;
    }
  }
}

TEST(CanvasResize, KeepsSharedPixelsAndFillsTheRest) {
  Canvas canvas(4, 4, kBlack);
  canvas.SetPixel(1, 1, kWhite);
  // Lost below, as the new height of 3 cuts off row 3.
  canvas.SetPixel(3, 3, kWhite);
  canvas.Resize(6, 3, kGrey);
  EXPECT_EQ(canvas.Width(), 6);
  EXPECT_EQ(canvas.Height(), 3);
  EXPECT_EQ(canvas.ColorAt(1, 1), kWhite);
  EXPECT_EQ(canvas.ColorAt(3, 2), kBlack);
  EXPECT_EQ(canvas.ColorAt(5, 0), kGrey);
  // A resize reports the whole canvas as one rectangle, kept pixels included.
  ASSERT_EQ(canvas.Dirty().Count(), 1u);
  EXPECT_EQ(*canvas.Dirty().begin(), canvas.Bounds());
}


TEST(CanvasEllipse, BoxesAtTheEndsOfLongLongNeitherOverflowNorVanish) {
  // From LLONG_MIN to LLONG_MAX the box's side does not fit a signed 64-bit
  // difference. Across an 8x4 canvas such a box is a band: the top and bottom
  // rows are its edge, the rows between its inside.
  constexpr long long kMin = std::numeric_limits<long long>::min();
  constexpr long long kMax = std::numeric_limits<long long>::max();
  for (const bool reversed : {false, true}) {
    Canvas canvas(8, 4, kBlack);
    if (reversed) {
      // Swapped corners must give the same band. The bottom of 4 is exclusive, so row 3 is the
      // lower edge.
      canvas.Ellipse(kMax, 4, kMin, 0, kWhite, kGrey);
    } else {
      canvas.Ellipse(kMin, 0, kMax, 4, kWhite, kGrey);
    }
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(canvas.ColorAt(x, y), y == 0 || y == 3 ? kWhite : kGrey) << x << "," << y << " " << reversed;
  }
}

}  // namespace
