#pragma once

#include "common/color.h"

// The colour a value stands for: a plain colour as it is, a system colour
// (0x80000000 + n) from the classic desktop's default scheme; an unknown
// system colour number gives black.
ColorValue ResolveColor(ColorValue color);

// System colour numbers the platform itself uses.
inline constexpr ColorValue kSystemButtonFace = kSystemColorFlag + 15;
inline constexpr ColorValue kSystemHighlightText = kSystemColorFlag + 14;
