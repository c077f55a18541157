#pragma once

#include <vector>

#include "platform/kit/canvas.h"

// Every pixel of a canvas as a colour, row by row: what a test compares
// when it asks whether two pictures are the same.
inline std::vector<ColorValue> Pixels(const Canvas& canvas) {
  std::vector<ColorValue> pixels;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) pixels.push_back(canvas.ColorAt(x, y));
  return pixels;
}

// Whether pixel (x, y) lies in one of `rects`: a DirtyRegion, or any other
// range of PixelRect.
template <typename Rects>
bool Covered(const Rects& rects, int x, int y) {
  for (const PixelRect& rect : rects)
    if (rect.Contains(PixelRect{x, y, 1, 1})) return true;
  return false;
}
