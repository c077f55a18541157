#include "plenwick/particle_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/color.h"
#include "common/random.h"
#include "tests/scripted_random.h"

namespace {

// The largest value the generator can yield: 1 - 2^-24.
constexpr float kJustBelowOne = 0.99999994f;

// k * 2^-24, a value the generator can yield, written exactly.
constexpr float Draw(std::uint32_t k) { return static_cast<float>(k) / 16777216.0f; }

// A source that hands out exactly these values; drawing past the end is a
// test failure, so every draw a step or fill takes must be accounted for.
ScriptedRandom Queued(std::vector<float> values) {
  return ScriptedRandom([values = std::move(values)](std::size_t i) {
    if (i >= values.size()) {
      ADD_FAILURE() << "more than " << values.size() << " values drawn";
      return 0.0f;
    }
    return values[i];
  });
}

// --- Filling the set ------------------------------------------------------

TEST(InitParticles, SeedsOnceThenDrawsSevenValuesPerParticleInIndexOrder) {
  // Particle 0 takes the first seven values, particle 49 the last seven, the
  // ones between all draw 0.
  std::vector<float> values(7 * ParticleCount, 0.0f);
  const std::vector<float> first = {0.25f, 0.5f, 0.75f, 0.125f, 0.5f, 0.25f, 0.75f};
  const std::vector<float> last = {0.5f, 0.25f, 0.25f, 0.75f, 0.75f, 0.5f, 0.25f};
  std::copy(first.begin(), first.end(), values.begin());
  std::copy(last.begin(), last.end(), values.end() - 7);
  ScriptedRandom random = Queued(values);

  ParticleSet set;
  set.InitParticles(random, 640.0f, 480.0f);

  EXPECT_EQ(random.Seeds(), 1);
  EXPECT_EQ(random.SeededAfterDraws(), 0u);
  EXPECT_EQ(random.Draws(), 350u);

  // X, Y, Size (before Speed), Speed, red, green, blue.
  EXPECT_EQ(set.Particles[0], (Particle{.X = 161, .Y = 241, .Speed = 4, .Size = 5,
                                        .Color = MakeColor(128, 65, 192)}));
  EXPECT_EQ(set.Particles[1], (Particle{.X = 1, .Y = 1, .Speed = 1, .Size = 1,
                                        .Color = MakeColor(1, 1, 1)}));
  EXPECT_EQ(set.Particles[49], (Particle{.X = 321, .Y = 121, .Speed = 20, .Size = 2,
                                         .Color = MakeColor(192, 128, 65)}));
}

struct FillCase {
  const char* name;
  float width;
  float height;
  std::vector<float> draws;  // r1 .. r7 of particle 0
  Particle expected;
};

class InitParticlesRounding : public ::testing::TestWithParam<FillCase> {};

TEST_P(InitParticlesRounding, RoundsEachFieldHalfToEven) {
  const FillCase& c = GetParam();
  std::vector<float> values(7 * ParticleCount, 0.0f);
  std::copy(c.draws.begin(), c.draws.end(), values.begin());
  ScriptedRandom random = Queued(values);

  ParticleSet set;
  set.InitParticles(random, c.width, c.height);

  EXPECT_EQ(set.Particles[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitParticlesRounding,
    ::testing::Values(
        // Every field at its lowest: 1, and no colour component is 0.
        FillCase{"AllZero", 640.0f, 480.0f, {0, 0, 0, 0, 0, 0, 0},
                 {.X = 1, .Y = 1, .Speed = 1, .Size = 1, .Color = MakeColor(1, 1, 1)}},
        // Exact halves: X 2.5 -> 2, Y 1.5 -> 2, Size 3.5 -> 4, Speed 13.5 -> 14,
        // red 128.5 -> 128; green 64.75 -> 65, blue 192.25 -> 192.
        FillCase{"Ties", 6.0f, 2.0f, {0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.25f, 0.75f},
                 {.X = 2, .Y = 2, .Speed = 14, .Size = 4, .Color = MakeColor(128, 65, 192)}},
        // The largest draw: X and Y reach width + 1 and height + 1, Size 6,
        // Speed 26, and each colour component 256 counts as 255.
        FillCase{"JustBelowOne", 640.0f, 480.0f,
                 {kJustBelowOne, kJustBelowOne, kJustBelowOne, kJustBelowOne, kJustBelowOne,
                  kJustBelowOne, kJustBelowOne},
                 {.X = 641, .Y = 481, .Speed = 26, .Size = 6, .Color = MakeColor(255, 255, 255)}},
        // Products just off a half, by less than single precision resolves:
        // 151.4999924 -> 151, 31.4999995 -> 31, 2.50000006 -> 3 (Size and
        // Speed), 66.5000037 -> 67. Rounded through float they give 152, 32,
        // 2, 2 and 66.
        FillCase{"ProductInDoublePrecision", 1920.0f, 1080.0f,
                 {Draw(1315089), Draw(473801), 0.3f, Draw(1006633), Draw(4309442), 0, 0},
                 {.X = 151, .Y = 31, .Speed = 3, .Size = 3, .Color = MakeColor(67, 1, 1)}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

// --- Stepping -------------------------------------------------------------

constexpr int kSteppedIndex = 7;
const Particle kOther{.X = 99, .Y = 99, .Speed = 9, .Size = 9, .Color = MakeColor(9, 9, 9)};

// A set in which every particle is kOther except the one under test.
ParticleSet SetWith(const Particle& particle) {
  ParticleSet set;
  set.Particles.fill(kOther);
  set.Particles[kSteppedIndex] = particle;
  return set;
}

void ExpectOthersUntouched(const ParticleSet& set) {
  for (int index = 0; index < ParticleCount; ++index) {
    if (index == kSteppedIndex) continue;
    EXPECT_EQ(set.Particles[index], kOther) << "index " << index;
  }
}

struct StepCase {
  const char* name;
  float width;
  float height;
  std::int32_t y;
  std::int32_t speed;
  std::vector<float> draws;  // exactly the values the step must take
  std::int32_t expected_y;
  std::int32_t expected_x;
  std::int32_t expected_speed;
};

class StepParticleCases : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepParticleCases, MovesAndWraps) {
  const StepCase& c = GetParam();
  const Particle start{.X = 10, .Y = c.y, .Speed = c.speed, .Size = 3,
                       .Color = MakeColor(10, 20, 30)};
  ParticleSet set = SetWith(start);
  ScriptedRandom random = Queued(c.draws);

  set.StepParticle(kSteppedIndex, c.width, c.height, random);

  const Particle& after = set.Particles[kSteppedIndex];
  EXPECT_EQ(after.Y, c.expected_y);
  EXPECT_EQ(after.X, c.expected_x);
  EXPECT_EQ(after.Speed, c.expected_speed);
  EXPECT_EQ(after.Size, start.Size);
  EXPECT_EQ(after.Color, start.Color);
  EXPECT_EQ(random.Draws(), c.draws.size());
  EXPECT_EQ(random.Seeds(), 0);
  ExpectOthersUntouched(set);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepParticleCases,
    ::testing::Values(
        StepCase{"AboveBottom", 640, 480, 100, 5, {}, 105, 10, 5},
        // Landing exactly on the height is not past it: same column.
        StepCase{"LandsOnHeight", 640, 480, 475, 5, {}, 480, 10, 5},
        // From the height itself the remainder is 0: Y becomes Speed.
        StepCase{"FromHeight", 640, 480, 480, 7, {}, 7, 10, 7},
        // One past: new column from the first draw (6 * 0.25 + 1 = 2.5 -> 2),
        // new speed from the second (0.5 * 25 + 1 = 13.5 -> 14).
        StepCase{"OnePast", 6, 480, 476, 5, {0.25f, 0.5f}, 481, 2, 14},
        // 1920 * r + 1 = 151.4999924 -> 151 and 25 * r' + 1 = 2.50000006 -> 3,
        // where single precision would give 152 and 2.
        StepCase{"NewColumnInDoublePrecision", 1920, 480, 476, 5, {Draw(1315089), Draw(1006633)},
                 481, 151, 3},
        // Small heights: the remainder, not Y - h, brings Y back.
        StepCase{"SmallHeightWraps", 640, 10, 23, 3, {}, 6, 10, 3},
        StepCase{"SmallHeightStillPast", 640, 10, 29, 26, {0.5f, 0.0f}, 35, 321, 1},
        // 100.4 wraps by 100, but the bottom edge is 100.4: 100 is not past it,
        // 101 is.
        StepCase{"FractionalHeightNotPast", 640, 100.4f, 95, 5, {}, 100, 10, 5},
        StepCase{"FractionalHeightPast", 640, 100.4f, 96, 5, {0.0f, 0.0f}, 101, 1, 1},
        // 99.5 rounds to 100 (not 99): Y 100 wraps to 0 + 5; and Y 100 is past
        // the edge at 99.5.
        StepCase{"HalfHeightWrapsByEven", 640, 99.5f, 100, 5, {}, 5, 10, 5},
        StepCase{"HalfHeightPast", 640, 99.5f, 95, 5, {0.0f, 0.0f}, 100, 1, 1},
        // 100.5 rounds to 100 (not 101): Y 100 wraps to 5 instead of going to 105.
        StepCase{"HalfHeightRoundsDown", 640, 100.5f, 100, 5, {}, 5, 10, 5}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST(StepParticle, PastTheBottomReappearsAtOnePlusNewSpeed) {
  ParticleSet set = SetWith({.X = 10, .Y = 476, .Speed = 5, .Size = 3, .Color = MakeColor(1, 2, 3)});
  ScriptedRandom random = Queued({0.5f, 0.5f});

  set.StepParticle(kSteppedIndex, 640, 480, random);
  set.StepParticle(kSteppedIndex, 640, 480, random);

  EXPECT_EQ(set.Particles[kSteppedIndex],
            (Particle{.X = 321, .Y = 15, .Speed = 14, .Size = 3, .Color = MakeColor(1, 2, 3)}));
  EXPECT_EQ(random.Draws(), 2u);
}

class StepParticleNoHeight : public ::testing::TestWithParam<float> {};

TEST_P(StepParticleNoHeight, LeavesParticleAsItIs) {
  const Particle start{.X = 10, .Y = 30, .Speed = 5, .Size = 3, .Color = MakeColor(10, 20, 30)};
  ParticleSet set = SetWith(start);
  ScriptedRandom random = Queued({});

  set.StepParticle(kSteppedIndex, 640, GetParam(), random);

  EXPECT_EQ(set.Particles[kSteppedIndex], start);
  EXPECT_EQ(random.Draws(), 0u);
  ExpectOthersUntouched(set);
}

// Heights that round to 0 (0.5 ties to even) and a negative one.
INSTANTIATE_TEST_SUITE_P(Heights, StepParticleNoHeight,
                         ::testing::Values(0.0f, 0.4f, 0.5f, -3.0f));

// --- With the program's own generator ------------------------------------

ParticleSet FilledWithSeed(std::uint64_t seed, int earlier_draws) {
  RandomSequence random;
  for (int i = 0; i < earlier_draws; ++i) random.NextRandom();
  random.ReplaceClockSeed(seed);
  ParticleSet set;
  set.InitParticles(random, 640.0f, 480.0f);
  return set;
}

TEST(InitParticlesWithGenerator, SameSeedSameSetOtherSeedOtherSet) {
  // The fill must start from the seed, whatever was drawn before it.
  EXPECT_EQ(FilledWithSeed(1, 0).Particles, FilledWithSeed(1, 13).Particles);
  EXPECT_NE(FilledWithSeed(1, 0).Particles, FilledWithSeed(2, 0).Particles);
}

TEST(InitParticlesWithGenerator, FieldsStayInTheirRanges) {
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    for (const Particle& p : FilledWithSeed(seed, 0).Particles) {
      EXPECT_GE(p.X, 1);
      EXPECT_LE(p.X, 641);
      EXPECT_GE(p.Y, 1);
      EXPECT_LE(p.Y, 481);
      EXPECT_GE(p.Size, 1);
      EXPECT_LE(p.Size, 6);
      EXPECT_GE(p.Speed, 1);
      EXPECT_LE(p.Speed, 26);
      for (int component : {RedOf(p.Color), GreenOf(p.Color), BlueOf(p.Color)}) {
        EXPECT_GE(component, 1);
      }
      EXPECT_FALSE(IsSystemColor(p.Color));
    }
  }
}

}  // namespace
