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
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.Right(), b.Right());
  const int bottom = std::min(a.Bottom(), b.Bottom());
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

void DirtyRegion::Add(const PixelRect& rect) {
  if (rect.Empty()) return;
  // Successive changes are usually at the same place (a dot erased and drawn
  // again), so the last rectangle is the one worth checking first.
  if (count_ > 0) {
    PixelRect& last = rects_[count_ - 1];
    const PixelRect merged = Union(last, rect);
    if (merged.Area() <= last.Area() + rect.Area()) {
      last = merged;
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
