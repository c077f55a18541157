#pragma once

#include <cstdint>

// The program's pseudo-random sequence as the models see it. Tests put a
// scripted source in its place to fix the values a model draws.
class RandomSource {
 public:
  // Next value r of the sequence, single precision, 0 <= r < 1.
  virtual float NextRandom() = 0;
  // Starts the sequence anew from the time of day.
  virtual void SeedFromClock() = 0;

 protected:
  ~RandomSource() = default;
};

// The one generator both programs use: PCG32 (XSH-RR) starting from a fixed
// state, each value made from the top 24 bits of one 32-bit output, so the
// same build yields the same values on every compiler and system.
class RandomSequence final : public RandomSource {
 public:
  RandomSequence();

  float NextRandom() override;
  void SeedFromClock() override;

  // Starts the sequence from a given seed; SeedFromClock uses the clock's
  // reading as this seed.
  void Seed(std::uint64_t seed);

  // Makes every later SeedFromClock use this seed instead of the clock, so a
  // run can be repeated exactly (the frame renderer's --seed).
  void ReplaceClockSeed(std::uint64_t seed);

  // The next raw 32-bit output, of which NextRandom keeps the top 24 bits.
  std::uint32_t NextBits();

 private:
  void Start(std::uint64_t initial_state, std::uint64_t stream);

  std::uint64_t state_;
  std::uint64_t increment_;
  bool clock_replaced_ = false;
  std::uint64_t replacement_seed_ = 0;
};
