#pragma once

#include <cmath>

// Twips are 1/1440 inch; a pixel holds 1440 / logical DPI of them (15 at the
// usual 96 DPI). A missing or absurd DPI reading counts as 96.
inline double TwipsPerPixel(double logical_dpi) {
  if (!(logical_dpi >= 24.0 && logical_dpi <= 960.0)) logical_dpi = 96.0;
  return 1440.0 / logical_dpi;
}

// A length in twips as whole pixels, to the nearest.
inline int PixelsOfTwips(int twips, double twips_per_pixel) {
  return static_cast<int>(std::lround(twips / twips_per_pixel));
}
