/*
 * Scatters stars at random, then moves and projects them one at a time; InitStars must run before
 * StepStar, or the depth is zero and the projection divides by it.
 */
#include "velorin/star_field.h"

#include <cmath>

void StarField::InitStars(RandomSource& random) {
  Zoom = 2038;
  DepthOffset = 256;
  StarSpeed = -1;
  for (int index = 0; index < StarCount; ++index) {
    StarX[index] = std::floor(random.NextRandom() * 1024.0f) - 512.0f;
    StarY[index] = std::floor(random.NextRandom() * 1024.0f) - 512.0f;
    StarZ[index] = static_cast<std::int16_t>(std::floor(random.NextRandom() * 512.0f) - 256.0f);
  }
}

ColorValue StarField::StepStar(int index, float outerWidth, float outerHeight) {
  StarZ[index] = static_cast<std::int16_t>(StarZ[index] + StarSpeed);
  // Wrapping at -256 keeps the depth within 1 to 511, so the divisions below never meet zero.
  if (StarZ[index] < -255) StarZ[index] = 255;
  StarDepth[index] = static_cast<std::int16_t>(StarZ[index] + DepthOffset);

  // Single precision throughout: the product is exact, the quotient, the
  // half size and the sum are each rounded to float.
  const float depth = StarDepth[index];
  const float zoom = Zoom;
  ScreenX[index] = StarX[index] * zoom / depth + outerWidth / 2.0f;
  ScreenY[index] = StarY[index] * zoom / depth + outerHeight / 2.0f;

  // Nearer stars get larger values: Z 255 gives 1, Z 0 gives 256.
  const int grey = 256 - StarZ[index];
  return MakeColor(grey, grey, grey);
}
