/*
 * Checks rounding to 32-bit integers, the packing of colours into one value, and a random
 * generator whose sequence must be repeatable. The first two run through tables of inputs and
 * results. The random tests compare runs of values from separate generators, which agree unless
 * they are seeded differently.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "common/color.h"
#include "common/random.h"
#include "common/rounding.h"

namespace {

struct RoundingCase {
  double value;
  std::int32_t expected;
};

TEST(RoundHalfEven, RoundsToNearestWithTiesToEven) {
  // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Values beyond 32 bits stop at
  // the nearest limit, and NaN gives 0.
  const RoundingCase cases[] = {
      {0.0, 0},         {0.5, 0},          {1.5, 2},          {2.5, 2},           {3.5, 4},
      {-0.5, 0},        {-1.5, -2},        {-2.5, -2},        {0.49999999999, 0}, {0.50000000001, 1},
      {2.4, 2},         {2.6, 3},          {-2.6, -3},        {255.5, 256},       {256.5, 256},
      {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {std::nan(""), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.value), c.expected) << "value " << c.value;
  }
}

TEST(MakeColor, PacksRedLowestAndClampsComponents) {
  struct Case {
    int red, green, blue;
    ColorValue expected;
  };
  // A 256 must become 255, not wrap to 0 or carry into the next byte: red 256 with green 1 ends in
  // 01FF.
  const Case cases[] = {
      {1, 2, 3, 0x00030201},       {255, 255, 255, 0x00FFFFFF}, {256, 1, 1, 0x000101FF},
      {1, 256, 1, 0x0001FF01},     {1, 1, 256, 0x00FF0101},     {511, 511, 511, 0x00FFFFFF},
      {-5, 0, 0, 0x00000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeColor(c.red, c.green, c.blue), c.expected) << c.red << "," << c.green << "," << c.blue;
  }
  EXPECT_EQ(RedOf(0x00332211), 0x11);
  EXPECT_EQ(GreenOf(0x00332211), 0x22);
  EXPECT_EQ(BlueOf(0x00332211), 0x33);
}

TEST(RandomSequence, MatchesThePublishedGeneratorOutput) {
  // PCG32's reference output for initial state 42, stream 54.
  RandomSequence random;
  const std::uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (std::uint32_t value : expected) EXPECT_EQ(random.NextBits(), value);
}

TEST(RandomSequence, ValuesAreTheTop24BitsScaledIntoUnitInterval) {
  RandomSequence random;
  // 0xa15c02b7 >> 8 is 10574850, and over 2^24 that is about 0.6303. A float holds 24 bits
  // exactly, so the largest result, 16777215 / 16777216, stays below 1.
  EXPECT_EQ(random.NextRandom(), static_cast<float>(0xa15c02b7u >> 8) / 16777216.0f);
  double sum = 0.0;
  for (int i = 0; i < 200000; ++i) {
    const float r = random.NextRandom();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    sum += r;
  }
  EXPECT_NEAR(sum / 200000.0, 0.5, 0.005);
}

// Advances the caller's generator, so a second call continues the sequence.
std::vector<float> FirstValues(RandomSequence& random, int count) {
  std::vector<float> values;
  for (int i = 0; i < count; ++i) values.push_back(random.NextRandom());
  return values;
}

TEST(RandomSequence, EveryRunStartsFromTheSameState) {
  RandomSequence first, second;
  EXPECT_EQ(FirstValues(first, 303), FirstValues(second, 303));
}

TEST(RandomSequence, ClockSeedingGivesDifferentSequences) {
  RandomSequence fixed, first, second;
  first.SeedFromClock();
  // Keeps the clock readings apart; too close together, they could give equal seeds.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  second.SeedFromClock();
  const auto from_start = FirstValues(fixed, 16);
  const auto from_first = FirstValues(first, 16);
  EXPECT_NE(from_first, from_start);
  EXPECT_NE(from_first, FirstValues(second, 16));
}

TEST(RandomSequence, ReplacedClockSeedRepeatsExactly) {
  RandomSequence first, second, other;
  // Set before SeedFromClock, which then starts from this number and not the time.
  first.ReplaceClockSeed(7);
  second.ReplaceClockSeed(7);
  other.ReplaceClockSeed(8);
  first.SeedFromClock();
  second.SeedFromClock();
  other.SeedFromClock();
  const auto values = FirstValues(first, 350);
  EXPECT_EQ(values, FirstValues(second, 350));
  EXPECT_NE(values, FirstValues(other, 350));
}

}  // namespace
