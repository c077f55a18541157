#pragma once

#include <array>
#include <cstddef>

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
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

PixelRect Union(const PixelRect& a, const PixelRect& b);
PixelRect Intersection(const PixelRect& a, const PixelRect& b);

// A set of pixels kept as a short list of rectangles that together cover it,
// more or less tightly: the parts of a canvas changed since they were last
// shown, or those that may not be black. The list has a fixed
// capacity, so recording a change never allocates: when it is full, the new
// rectangle is merged into the one it enlarges least.
class DirtyRegion {
 public:
  static constexpr std::size_t kCapacity = 256;

  void Add(const PixelRect& rect);
  void Clear() { count_ = 0; }
  // Drops the rectangles that lie wholly inside `area`.
  void RemoveInside(const PixelRect& area);

  bool Empty() const { return count_ == 0; }
  std::size_t Count() const { return count_; }
  const PixelRect* begin() const { return rects_.data(); }
  const PixelRect* end() const { return rects_.data() + count_; }

 private:
  std::array<PixelRect, kCapacity> rects_{};
  std::size_t count_ = 0;
};
