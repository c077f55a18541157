#pragma once

#include <algorithm>

// A rectangle of device pixels: x, y of the top-left pixel, then width and
// height; empty when either is 0 or less.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool Empty() const { return width <= 0 || height <= 0; }
  int Right() const { return x + width; }    // one past the last column
  int Bottom() const { return y + height; }  // one past the last row
  long long Area() const { return Empty() ? 0 : static_cast<long long>(width) * height; }
  bool Contains(const PixelRect& other) const {
    return other.x >= x && other.y >= y && other.Right() <= Right() && other.Bottom() <= Bottom();
  }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

inline PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

PixelRect Intersection(const PixelRect& a, const PixelRect& b);
