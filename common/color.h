#pragma once

#include <cstdint>

// A colour packed as 0x00BBGGRR, red in the lowest byte. A value with the
// top bit set (0x80000000 + n) names system colour n instead of a colour of
// its own.
using ColorValue = std::uint32_t;

inline constexpr ColorValue kSystemColorFlag = 0x80000000u;

inline constexpr bool IsSystemColor(ColorValue color) { return (color & kSystemColorFlag) != 0; }

// Packs red + 256 * green + 65536 * blue; a component above 255 counts as
// 255 and one below 0 as 0, so the result is always a plain colour.
constexpr ColorValue MakeColor(int red, int green, int blue) {
  auto clamp = [](int component) -> ColorValue {
    return static_cast<ColorValue>(component < 0 ? 0 : component > 255 ? 255 : component);
  };
  return clamp(red) | (clamp(green) << 8) | (clamp(blue) << 16);
}

constexpr int RedOf(ColorValue color) { return static_cast<int>(color & 0xFFu); }
constexpr int GreenOf(ColorValue color) { return static_cast<int>((color >> 8) & 0xFFu); }
constexpr int BlueOf(ColorValue color) { return static_cast<int>((color >> 16) & 0xFFu); }
