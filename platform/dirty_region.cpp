#include "platform/dirty_region.h"

#include <algorithm>
#include <limits>

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  if (a.Empty() || b.Empty()) return {};
  // In 64 bits: a rectangle far out (x near the int limit) must not overflow.
  const long long left = std::max<long long>(a.x, b.x);
  const long long top = std::max<long long>(a.y, b.y);
  const long long right = std::min<long long>(static_cast<long long>(a.x) + a.width, static_cast<long long>(b.x) + b.width);
  const long long bottom =
      std::min<long long>(static_cast<long long>(a.y) + a.height, static_cast<long long>(b.y) + b.height);
  if (right <= left || bottom <= top) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

void DirtyRegion::Add(const PixelRect& rect) {
  if (rect.Empty()) return;
  // Changes come in clusters (a dot erased and drawn again, the rows of one
  // disc), so the newest few rectangles are the ones worth merging with; a
  // merge may show a few unchanged pixels, which costs less than a rectangle.
  constexpr std::size_t kRecent = 8;
  constexpr long long kWaste = 32;
  for (std::size_t i = count_; i > 0 && i + kRecent > count_; --i) {
    PixelRect& recent = rects_[i - 1];
    const PixelRect merged = Union(recent, rect);
    if (merged.Area() <= recent.Area() + rect.Area() + kWaste) {
      recent = merged;
      return;
    }
  }
  if (count_ < kCapacity) {
    rects_[count_++] = rect;
    return;
  }
  std::size_t best = 0;
  long long best_growth = std::numeric_limits<long long>::max();
  for (std::size_t i = 0; i < count_; ++i) {
    const long long growth = Union(rects_[i], rect).Area() - rects_[i].Area();
    if (growth < best_growth) {
      best_growth = growth;
      best = i;
    }
  }
  rects_[best] = Union(rects_[best], rect);
}

void DirtyRegion::RemoveInside(const PixelRect& area) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (Intersection(rects_[i], area) != rects_[i]) rects_[kept++] = rects_[i];
  }
  count_ = kept;
}
