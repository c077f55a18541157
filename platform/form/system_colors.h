#pragma once

#include "common/color.h"

// The system colours the windows use (0x80000000 + n): highlighted text
// (14), white, a window's design-time pen; button face (15), light grey, the
// background a window has when its table gives none.
inline constexpr ColorValue kSystemHighlightText = kSystemColorFlag + 14;
inline constexpr ColorValue kSystemButtonFace = kSystemColorFlag + 15;

// The colour a value stands for: a plain colour as it is, one of the
// system colours above as given there, any other system colour black.
ColorValue ResolveColor(ColorValue color);
