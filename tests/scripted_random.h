#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>

#include "common/random.h"

// A random source whose values a test chooses: value(i) is the i-th draw.
// It counts draws and reseeds, so a test can check the order and number.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::function<float(std::size_t)> value) : value_(std::move(value)) {}

  float NextRandom() override { return value_(draws_++); }
  void SeedFromClock() override {
    ++seeds_;
    seeded_after_draws_ = draws_;
  }

  std::size_t Draws() const { return draws_; }
  int Seeds() const { return seeds_; }
  std::size_t SeededAfterDraws() const { return seeded_after_draws_; }

 private:
  std::function<float(std::size_t)> value_;
  std::size_t draws_ = 0;
  int seeds_ = 0;
  std::size_t seeded_after_draws_ = 0;
};
