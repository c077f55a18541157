#pragma once

#include <algorithm>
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

// A set of pixels kept as a short list of rectangles that together cover it,
// more or less tightly: the parts of a canvas changed since they were last
// shown, or those that may not be black. The list has a fixed capacity, so
// recording a change never allocates; when it is full the whole list
// becomes its bounding box, which covers the set loosely but in one piece.
class DirtyRegion {
 public:
  static constexpr std::size_t kCapacity = 256;

  void Add(const PixelRect& rect) {
    if (rect.Empty()) return;
    // Most changes land where the last one did (a dot erased and drawn
    // again, the same disc); that case costs one comparison.
    if (count_ > 0 && rects_[count_ - 1].Contains(rect)) return;
    AddSlow(rect);
  }
  void Clear() { count_ = 0; }
  // Drops the rectangles that lie wholly inside `area`.
  void RemoveInside(const PixelRect& area);

  bool Empty() const { return count_ == 0; }
  std::size_t Count() const { return count_; }
  const PixelRect* begin() const { return rects_.data(); }
  const PixelRect* end() const { return rects_.data() + count_; }

 private:
  void AddSlow(const PixelRect& rect);

  std::array<PixelRect, kCapacity> rects_{};
  std::size_t count_ = 0;
};
