/*
 * Checks the sums and choices behind drawing at a compositor's scale: which scale is taken, how
 * many device pixels a length becomes, how the surface is set up and how many twips a device pixel
 * covers. The chosen scale is in 120ths, so 180 means 1.5. The other functions take it in that
 * form.
 */
#include "platform/wayland/surface_scale.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The hints are the fractional scale in 120ths, then the preferred buffer scale and that of the
// outputs as whole numbers, with 0 for not said. Without a viewport {180, 2, 2} passes over 180
// and takes 2 * 120 = 240.
struct ChoiceCase {
  const char* name;
  ScaleHints hints;
  bool can_view;
  int chosen;  // 120ths
};

// Named in test listings by what the case is.
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class ChosenScaleCases : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChosenScaleCases, TakesWhatTheCompositorSaidBestFirst) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(ChosenScale(c.hints, c.can_view), c.chosen) << c.name;
}

// Tests are numbered by index because the case names hold blanks and punctuation, which googletest
// does not accept in a test name.
INSTANTIATE_TEST_SUITE_P(
    SurfaceScale, ChosenScaleCases,
    ::testing::Values(
        // sway 1.10 at 1.5: wl_output.scale and the preferred buffer scale say 2.
        ChoiceCase{"fractional first", {180, 2, 2}, true, 180},
        ChoiceCase{"no viewport: the fractional scale cannot be shown", {180, 2, 2}, false, 240},
        ChoiceCase{"preferred buffer scale over the outputs entered", {0, 1, 2}, true, 120},
        ChoiceCase{"preferred buffer scale of 3", {0, 3, 1}, true, 360},
        ChoiceCase{"only the outputs", {0, 0, 3}, true, 360},
        ChoiceCase{"nothing said yet", {0, 0, 0}, true, 0},
        ChoiceCase{"fractional alone, without a viewport", {150, 0, 0}, false, 0}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::to_string(info.index); });

TEST(SurfaceScale, DeviceLengthIsRoundedHalfwayAwayFromZero) {
  struct Case {
    int units, scale, device;
  } cases[] = {
      {1276, 180, 1914}, {693, 180, 1040},  // 1039.5
      {2, 150, 3},                          // 2.5
      {1001, 150, 1251},                    // 1251.25
      {3, 150, 4},                          // 3.75
      {1097, 210, 1920}, {617, 210, 1080},  // 1919.75, 1079.75
      {421, 240, 842},   {800, 120, 800}, {0, 180, 0},
      {-2, 150, -3},  // a negative length rounds away from zero too
      {30000, 360, 90000},  // no overflow on the way
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceLength(c.units, c.scale), c.device) << c.units << " units at " << c.scale << "/120";
  }
}

// A whole scale becomes the buffer scale, 240 / 120 = 2, with 0, 0 for no viewport. Otherwise the
// buffer scale is 1 and the viewport gets the size in surface units, not device pixels.
TEST(SurfaceScale, WholeScalesUseTheBufferScaleAndOthersAViewport) {
  EXPECT_EQ(ViewAt(1276, 693, 120), (SurfaceView{1, 0, 0}));
  EXPECT_EQ(ViewAt(1276, 693, 240), (SurfaceView{2, 0, 0}));
  EXPECT_EQ(ViewAt(1276, 693, 180), (SurfaceView{1, 1276, 693}));
  EXPECT_EQ(ViewAt(1097, 617, 210), (SurfaceView{1, 1097, 617}));
}

// The value is 15 * 120 / scale, so 180 gives 10.
TEST(SurfaceScale, TwipsADevicePixelAre15DividedByTheScale) {
  struct Case {
    int scale;
    double twips;
  } cases[] = {{120, 15.0}, {150, 12.0}, {180, 10.0}, {210, 15.0 / 1.75}, {240, 7.5}, {360, 5.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TwipsPerDevicePixelAt(c.scale), c.twips) << c.scale;
}

}  // namespace
