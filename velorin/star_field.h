#pragma once

#include <array>
#include <cstdint>

#include "common/color.h"
#include "common/random.h"

inline constexpr int StarCount = 101;

// The stars of the flight: fixed positions across the line of sight, a depth
// that shrinks by one unit a tick, and the projection onto the drawing area.
// Depths are 16-bit integers and positions single-precision reals: the
// projection rounds its quotient and its sum to single precision, and where a
// dot lands in a frame depends on exactly those roundings, which the golden
// frames and the Windows build's pixels are checked against.
struct StarField {
  std::array<float, StarCount> StarX{};
  std::array<float, StarCount> StarY{};
  std::array<std::int16_t, StarCount> StarZ{};
  std::array<float, StarCount> ScreenX{};  // twips from the drawing area's left; 0 until first step
  std::array<float, StarCount> ScreenY{};  // twips from its top, y downward
  std::array<std::int16_t, StarCount> StarDepth{};
  std::int16_t Zoom = 0;
  std::int16_t DepthOffset = 0;
  std::int16_t StarSpeed = 0;

  // Sets the projection constants and draws every star's X, Y and Z, star
  // by star: 303 values. Projected positions are kept, so the next frame
  // erases the dots last drawn.
  void InitStars(RandomSource& random);

  // Moves star `index` one unit closer (wrapping from -256 to 255), projects
  // it about half the window's outer size and returns its grey.
  ColorValue StepStar(int index, float outerWidth, float outerHeight);
};
