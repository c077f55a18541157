#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/memory/memory_host.h"
#include "tests/canvas_pixels.h"
#include "plenwick/frm_cazimel.h"

namespace {

constexpr ColorValue kBlack = 0x000000;
constexpr int kWidth = 320;
constexpr int kHeight = 200;

// A run of the window on the memory backend with a fixed seed.
struct SeededRun {
  explicit SeededRun(std::uint64_t seed, int width = kWidth, int height = kHeight) : host(form, width, height) {
    host.Window().random.ReplaceClockSeed(seed);
    host.Start();
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(host.Tick());
      host.TakeFrame();
    }
  }

  frmCazimel form;
  MemoryHost host;
};

TEST(PlenwickFrames, BeforeTheFirstTickTheWindowShowsTheDefaultBackground) {
  SeededRun run(1);
  for (ColorValue pixel : Pixels(run.host.TheCanvas())) ASSERT_EQ(pixel, MakeColor(192, 192, 192));
  // Filled at load from the drawing area's size.
  for (const Particle& particle : run.form.Set().Particles) {
    EXPECT_GE(particle.X, 1);
    EXPECT_LE(particle.X, kWidth + 1);
    EXPECT_GE(particle.Y, 1);
    EXPECT_LE(particle.Y, kHeight + 1);
  }
}

TEST(PlenwickFrames, AFrameIsBlackWithEachDiscInItsColour) {
  SeededRun run(2);
  run.Ticks(5);
  const Canvas& canvas = run.host.TheCanvas();
  std::vector<ColorValue> colours;
  for (const Particle& particle : run.form.Set().Particles) colours.push_back(particle.Color);
  int coloured = 0;
  for (ColorValue pixel : Pixels(canvas)) {
    if (pixel == kBlack) continue;
    ++coloured;
    ASSERT_NE(std::find(colours.begin(), colours.end(), pixel), colours.end()) << std::hex << pixel;
  }
  EXPECT_GT(coloured, 20);
}

// Each disc is drawn right after its step, in index order, so where discs
// overlap the higher index wins: a frame is the discs, at the places the tick
// moved them to, painted on black one by one from index 0. The fixture is
// crowded (50 discs on 24x20 pixels), so the order shows: painted from the
// last index down, the same discs make another picture.
TEST(PlenwickFrames, DiscsAreDrawnInIndexOrderSoTheHigherIndexWinsWhereTheyOverlap) {
  constexpr int kSmallWidth = 24;
  constexpr int kSmallHeight = 20;
  SeededRun run(2, kSmallWidth, kSmallHeight);
  run.Ticks(5);
  const auto& particles = run.form.Set().Particles;
  auto painted = [&particles](bool ascending) {
    Canvas canvas(kSmallWidth, kSmallHeight, kBlack);
    for (int n = 0; n < ParticleCount; ++n) {
      const Particle& disc = particles[ascending ? n : ParticleCount - 1 - n];
      canvas.Ellipse(disc.X, disc.Y, disc.X + disc.Size, disc.Y + disc.Size, disc.Color, disc.Color);
    }
    return Pixels(canvas);
  };
  const std::vector<ColorValue> in_index_order = painted(true);
  ASSERT_NE(in_index_order, painted(false)) << "the fixture no longer shows the drawing order";
  EXPECT_EQ(Pixels(run.host.TheCanvas()), in_index_order);
}

TEST(PlenwickFrames, TheSameSeedGivesTheSamePicturesAndAnotherSeedOthers) {
  SeededRun first(42), second(42), other(43);
  for (int frame = 0; frame < 100; ++frame) {
    first.Ticks(1);
    second.Ticks(1);
    other.Ticks(1);
    ASSERT_EQ(Pixels(first.host.TheCanvas()), Pixels(second.host.TheCanvas())) << frame;
  }
  EXPECT_NE(Pixels(first.host.TheCanvas()), Pixels(other.host.TheCanvas()));
}

TEST(PlenwickFrames, TheImageIsShownOnlyWhenTheFrameIsComplete) {
  SeededRun run(3);
  run.Ticks(2);
  EXPECT_FALSE(run.host.WantsPresent());
  ASSERT_TRUE(run.host.Tick());
  EXPECT_TRUE(run.host.WantsPresent());  // the frame ends with Refresh
  run.host.TakeFrame();
  // An uncovered part is painted again from the image, which stays as it was.
  const auto before = Pixels(run.host.TheCanvas());
  run.host.Expose({10, 10, 100, 80});
  EXPECT_TRUE(run.host.WantsPresent());
  EXPECT_EQ(Pixels(run.host.TheCanvas()), before);
}

TEST(PlenwickFrames, AnyKeyUnloadsBetweenFrames) {
  // Codes as the ports deliver them: X keysyms (F1, Shift_L), Linux input
  // codes from Wayland (KEY_F1, KEY_LEFTSHIFT), Windows virtual keys (VK_F1).
  for (int key : {int{'a'}, 27, 0xFFBE, 0xFFE1, 59, 42, 0x70}) {
    SeededRun run(4);
    run.Ticks(3);
    const auto before = Pixels(run.host.TheCanvas());
    run.host.PressKey(key, key == 0xFFBE ? 1 : 0);
    EXPECT_TRUE(run.host.Unloaded()) << key;
    EXPECT_FALSE(run.host.Tick()) << key;
    EXPECT_EQ(Pixels(run.host.TheCanvas()), before) << key;
  }
}

TEST(PlenwickFrames, ADrawingAreaWithNoHeightLeavesTheDiscsWhereTheyAre) {
  SeededRun run(5);
  run.Ticks(3);
  const auto particles = run.form.Set().Particles;
  run.host.Resize(kWidth, 0);
  run.Ticks(10);
  EXPECT_EQ(run.form.Set().Particles, particles);
  // Restored, they fall on.
  run.host.Resize(kWidth, kHeight);
  run.Ticks(1);
  EXPECT_NE(run.form.Set().Particles, particles);
}

TEST(PlenwickFrames, DiscsReachTheWholeAreaAfterAResizeOnlyThroughNewColumns) {
  SeededRun run(6, 100, 60);
  run.host.Resize(400, 300);
  // Loaded at 60 rows, no disc is low enough to pass the new bottom edge in
  // one tick, so none has had a new column yet.
  run.Ticks(1);
  for (const Particle& particle : run.form.Set().Particles) {
    EXPECT_LE(particle.X, 101) << "a column beyond the load-time width before wrapping";
  }
  run.Ticks(400);
  int beyond = 0;
  for (const Particle& particle : run.form.Set().Particles) beyond += particle.X > 101;
  EXPECT_GT(beyond, 0);
}

}  // namespace
