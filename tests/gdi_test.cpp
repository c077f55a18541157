/*
 * Draws ellipses and block fills on small canvases and compares the resulting pixels with pictures
 * written as text. Each test makes a RunningWindow of one background colour, points a
 * DeviceContext at it, draws, and reads the window's canvas back through Picture. Background, pen
 * and brush have different colours, so untouched pixels, outline and inside can be told apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/form/gdi.h"
#include "platform/kit/running_window.h"

namespace {

using gdi::BitBlt;
using gdi::BLACKNESS;
using gdi::DeviceContext;
using gdi::Ellipse;

constexpr ColorValue kBlack = 0x000000;
constexpr ColorValue kPen = 0x0000FF;
constexpr ColorValue kBrush = 0x00FF00;

// The canvas as text, a character a pixel: '.' black, 'o' pen, '#' brush.
std::string Picture(const Canvas& canvas) {
  // Each row ends in a newline, the last one too, so a 6x4 canvas gives 28 characters. A pixel of
  // a fourth colour becomes '?' and so matches no expected picture.
  std::string text;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const ColorValue pixel = canvas.ColorAt(x, y);
      text += pixel == kBlack ? '.' : pixel == kPen ? 'o' : pixel == kBrush ? '#' : '?';
    }
    text += '\n';
  }
  return text;
}

struct EllipseCase {
  const char* name;
  int left, top, right, bottom;
  const char* picture;
};

TEST(Ellipse, FillsThePixelsOfTheInscribedEllipseExcludingRightAndBottomEdges) {
  // Right and bottom are exclusive: the box -1, -1, 2, 2 covers pixels -1 to 1 both ways, so its
  // middle lands on (0, 0), the single '#' there.
  const EllipseCase cases[] = {
      {"1x1 is one pixel", 2, 1, 3, 2,
       "......\n"
       "..o...\n"
       "......\n"
       "......\n"},
      {"2x2 is four", 1, 1, 3, 3,
       "......\n"
       ".oo...\n"
       ".oo...\n"
       "......\n"},
      {"reversed box", 3, 3, 1, 1,
       "......\n"
       ".oo...\n"
       ".oo...\n"
       "......\n"},
      {"empty box", 2, 1, 2, 3,
       "......\n"
       "......\n"
       "......\n"
       "......\n"},
      // A 3x3 box is the whole square; its middle pixel is inside the outline.
      {"clipped at the left and top", -1, -1, 2, 2,
       "#o....\n"
       "oo....\n"
       "......\n"
       "......\n"},
      {"clipped at the right and bottom", 4, 2, 7, 5,
       "......\n"
       "......\n"
       "....oo\n"
       "....o#\n"},
      {"fully outside", 6, 0, 12, 6,
       "......\n"
       "......\n"
       "......\n"
       "......\n"},
  };
  for (const auto& c : cases) {
    // A new window for each case keeps earlier ellipses out of the picture.
    RunningWindow canvas_window(6, 4, kBlack, 15.0);
    Canvas& canvas = canvas_window.canvas;
    DeviceContext dc{&canvas_window, kPen, kBrush, false};
    // The result is 1 even for the empty box and the one fully outside.
    EXPECT_EQ(Ellipse(&dc, c.left, c.top, c.right, c.bottom), 1);
    EXPECT_EQ(Picture(canvas), c.picture) << c.name;
  }
}

TEST(Ellipse, SixBySixIsADiscWithItsCornersCut) {
  RunningWindow canvas_window(8, 8, kBlack, 15.0);
    Canvas& canvas = canvas_window.canvas;
  DeviceContext dc{&canvas_window, kPen, kBrush, false};
  Ellipse(&dc, 1, 1, 7, 7);
  EXPECT_EQ(Picture(canvas),
            "........\n"
            "..oooo..\n"
            ".o####o.\n"
            ".o####o.\n"
            ".o####o.\n"
            ".o####o.\n"
            "..oooo..\n"
            "........\n");
  // A hollow brush leaves the inside as it was.
  RunningWindow hollow_window(8, 8, kBlack, 15.0);
    Canvas& hollow = hollow_window.canvas;
  DeviceContext outline{&hollow_window, kPen, kBrush, true};
  Ellipse(&outline, 1, 1, 7, 7);
  EXPECT_EQ(Picture(hollow).find('#'), std::string::npos);
  // This pixel lies on the left edge of the box; without this check an Ellipse that drew nothing
  // would pass too.
  EXPECT_EQ(hollow.ColorAt(1, 3), kPen);
}

TEST(Ellipse, FarOutsideCoordinatesDrawNothingAndDoNotFault) {
  RunningWindow canvas_window(6, 4, kBlack, 15.0);
    Canvas& canvas = canvas_window.canvas;
  DeviceContext dc{&canvas_window, kPen, kBrush, false};
  // Left plus right does not fit in 32 bits here, although the box is only 6 wide.
  Ellipse(&dc, INT32_MIN, INT32_MIN, INT32_MIN + 6, INT32_MIN + 6);
  Ellipse(&dc, INT32_MAX - 6, 0, INT32_MAX, 6);
  EXPECT_EQ(Picture(canvas).find_first_not_of(".\n"), std::string::npos);
}

TEST(BitBlt, BlacknessFillsTheClippedRectangleWithoutASource) {
  // The background is the brush colour because blackness would not show on black.
  RunningWindow canvas_window(6, 4, kBrush, 15.0);
    Canvas& canvas = canvas_window.canvas;
  DeviceContext dc{&canvas_window, kPen, kBrush, false};
  // The height of 99 is cut at the canvas edge, leaving rows 1 to 3 of columns 1 to 3.
  EXPECT_NE(BitBlt(&dc, 1, 1, 3, 99, nullptr, 0, 0, BLACKNESS), 0);
  EXPECT_EQ(Picture(canvas),
            "######\n"
            "#...##\n"
            "#...##\n"
            "#...##\n");
  EXPECT_NE(BitBlt(&dc, 0, 0, 6, 4, nullptr, 0, 0, BLACKNESS), 0);
  EXPECT_EQ(Picture(canvas).find_first_not_of(".\n"), std::string::npos);
  EXPECT_EQ(BitBlt(&dc, 0, 0, 6, 4, nullptr, 0, 0, 0x00CC0020 /* a copy: needs a source */), 0);
}

}  // namespace
