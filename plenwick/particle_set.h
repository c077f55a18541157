#pragma once

#include <array>
#include <cstdint>

#include "common/color.h"
#include "common/random.h"

// One falling disc: the top-left corner of its bounding square and its fall
// per tick, in pixels of the drawing area, its side and its colour. Size and
// Color are set once at load; X, Y and Speed change as it falls.
struct Particle {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Speed = 0;  // 1 to 26
  std::int32_t Size = 0;   // 1 to 6
  ColorValue Color = 0;    // each component 1 to 255

  bool operator==(const Particle&) const = default;
};

inline constexpr int ParticleCount = 50;

// The discs of the screen and the rules by which they fall. Width and height
// are always the drawing area's inner size in pixels, single precision; every
// real-to-integer conversion rounds half to even.
struct ParticleSet {
  std::array<Particle, ParticleCount> Particles{};

  // Seeds the random source from the clock once, then draws seven values per
  // particle, index by index: X, Y, Size, Speed, red, green, blue (350 in all).
  void InitParticles(RandomSource& random, float width, float height);

  // Moves particle `index` down by its speed, wrapping Y by the rounded
  // height; once Y is past the unrounded height the particle gets a new
  // column and speed (two draws) and keeps its Y until the next step.
  void StepParticle(int index, float width, float height, RandomSource& random);
};
