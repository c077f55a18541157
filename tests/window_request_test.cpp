// The property table read once for every port: placement, normal size in
// pixels and decorations, row by row.

#include <gtest/gtest.h>

#include "platform/kit/window_request.h"

namespace {

// Width and height are in twips, not pixels; fields not set here keep the defaults of
// FormProperties.
FormProperties Table(BorderStyle border, WindowState state, int width, int height) {
  FormProperties properties;
  properties.border_style = border;
  properties.window_state = state;
  properties.width = width;
  properties.height = height;
  return properties;
}

constexpr BorderStyle kTool = BorderStyle::FixedToolWindow;
constexpr BorderStyle kNoBorder = BorderStyle::BSNone;
constexpr WindowState kNormal = WindowState::Normal;
constexpr WindowState kMaximized = WindowState::Maximized;

struct Row {
  const char* name;
  FormProperties properties;
  double twips_per_pixel;
  // In these rows placement follows border and state together: a maximized window is Maximized
  // with the tool border but FullScreen without one. Decorations follow the border alone.
  Placement placement;
  // Expected normal size in pixels, checked for maximized and full-screen rows too: 4800 / 15 =
  // 320.
  int width;
  int height;
  Decorations decorations;
};

// The 144 DPI row pins halves rounding up: 4805 / 10 = 480.5 gives 481, where truncation or
// half-to-even would give 480. In the last row 0 / 15 and 7 / 15 both round to 0 and are raised to
// 1.
const Row kRows[] = {
    {"a fixed tool window at its normal size", Table(kTool, kNormal, 4800, 3600), 15.0, Placement::Normal, 320, 240,
     Decorations::ToolWindow},
    {"a maximized tool window (Velorin)", Table(kTool, kMaximized, 4800, 3600), 15.0, Placement::Maximized, 320, 240,
     Decorations::ToolWindow},
    {"maximized without a border is full screen (Plenwick)", Table(kNoBorder, kMaximized, 4800, 3600), 15.0,
     Placement::FullScreen, 320, 240, Decorations::Frameless},
    {"a borderless window at its normal size", Table(kNoBorder, kNormal, 4800, 3600), 15.0, Placement::Normal, 320,
     240, Decorations::Frameless},
    {"twips to the nearest pixel at 144 DPI", Table(kTool, kNormal, 4805, 3595), 10.0, Placement::Normal, 481, 360,
     Decorations::ToolWindow},
    {"no size is still one pixel each way", Table(kTool, kNormal, 0, 7), 15.0, Placement::Normal, 1, 1,
     Decorations::ToolWindow},
};

TEST(WindowRequest, EachTableAsEveryPortReadsIt) {
  for (const Row& row : kRows) {
    // Names the row in a failure, since every row shares the expectations below.
    SCOPED_TRACE(row.name);
    const WindowRequest request = ResolveWindow(row.properties, row.twips_per_pixel);
    EXPECT_EQ(request.placement, row.placement);
    EXPECT_EQ(request.normal_width, row.width);
    EXPECT_EQ(request.normal_height, row.height);
    EXPECT_EQ(request.decorations, row.decorations);
  }
}

}  // namespace
