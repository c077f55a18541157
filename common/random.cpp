#include "common/random.h"

#include <chrono>

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
// The fixed start of every run: the initial state and stream of PCG32's
// published reference output, so the generator can be checked against it.
constexpr std::uint64_t kStartState = 42;
constexpr std::uint64_t kStartStream = 54;

// SplitMix64 step: spreads nearby seeds (clock readings a few ns apart)
// over unrelated generator states.
std::uint64_t Mix(std::uint64_t value) {
  value += 0x9e3779b97f4a7c15ULL;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

}  // namespace

RandomSequence::RandomSequence() { Start(kStartState, kStartStream); }

void RandomSequence::Start(std::uint64_t initial_state, std::uint64_t stream) {
  // PCG32's seeding procedure.
  increment_ = (stream << 1u) | 1u;
  state_ = 0;
  NextBits();
  state_ += initial_state;
  NextBits();
}

std::uint32_t RandomSequence::NextBits() {
  const std::uint64_t old = state_;
  state_ = old * kMultiplier + increment_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
}

float RandomSequence::NextRandom() {
  // 24 bits fit a float's mantissa exactly, so r is a multiple of 2^-24 below 1.
  return static_cast<float>(NextBits() >> 8) * (1.0f / 16777216.0f);
}

void RandomSequence::Seed(std::uint64_t seed) { Start(Mix(seed), Mix(seed ^ 0x5851f42d4c957f2dULL)); }

void RandomSequence::SeedFromClock() {
  if (clock_replaced_) {
    Seed(replacement_seed_);
    return;
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  Seed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void RandomSequence::ReplaceClockSeed(std::uint64_t seed) {
  clock_replaced_ = true;
  replacement_seed_ = seed;
}
