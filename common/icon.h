#pragma once

#include <array>
#include <cstdint>

// The one icon both programs carry: 16x16 pixels, each an 8-bit grey level.
inline constexpr int kIconSize = 16;

extern const std::array<std::uint8_t, kIconSize * kIconSize> kIconGreyLevels;
