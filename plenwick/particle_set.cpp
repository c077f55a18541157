#include "plenwick/particle_set.h"

#include "common/rounding.h"

namespace {

// A whole number from 1 to span + 1: r * span + 1, rounded half to even.
// Both factors are floats, so their product is exact in double and only the
// final rounding decides the result.
std::int32_t FromOneOver(float r, float span) {
  return RoundHalfEven(static_cast<double>(r) * static_cast<double>(span) + 1.0);
}

}  // namespace

void ParticleSet::InitParticles(RandomSource& random, float width, float height) {
  random.SeedFromClock();
  for (Particle& particle : Particles) {
    // Each field takes the next value of the one sequence, so this order
    // decides which value each field gets: Size is drawn before Speed,
    // although Speed comes first in Particle. Another order would give other
    // discs for the same seed (the renderer's --seed, the golden frames).
    particle.X = FromOneOver(random.NextRandom(), width);
    particle.Y = FromOneOver(random.NextRandom(), height);
    particle.Size = FromOneOver(random.NextRandom(), 5.0f);
    particle.Speed = FromOneOver(random.NextRandom(), 25.0f);
    const std::int32_t red = FromOneOver(random.NextRandom(), 255.0f);
    const std::int32_t green = FromOneOver(random.NextRandom(), 255.0f);
    const std::int32_t blue = FromOneOver(random.NextRandom(), 255.0f);
    particle.Color = MakeColor(red, green, blue);  // 256 counts as 255
  }
}

void ParticleSet::StepParticle(int index, float width, float height, RandomSource& random) {
  Particle& particle = Particles[index];
  const std::int32_t h = RoundHalfEven(height);
  // A drawing area with no height (a minimized window reports 0): nothing to
  // fall through, the particle stays as it is. A negative height is treated
  // the same way rather than wrapping by a negative divisor.
  if (h <= 0) return;

  // C++ % truncates toward zero; Y is positive, so this is the plain remainder.
  particle.Y = particle.Y % h + particle.Speed;
  if (static_cast<double>(particle.Y) > static_cast<double>(height)) {
    // Past the bottom edge: a new column and speed now, Y wraps next step.
    particle.X = FromOneOver(random.NextRandom(), width);
    particle.Speed = FromOneOver(random.NextRandom(), 25.0f);
  }
}
