#pragma once

#include <cstdint>

// Nearest integer, an exact half going to the even neighbour (0.5 -> 0,
// 1.5 -> 2, 2.5 -> 2, -0.5 -> 0). Values beyond the 32-bit range saturate
// and NaN gives 0, so no input is undefined behaviour.
std::int32_t RoundHalfEven(double value);
