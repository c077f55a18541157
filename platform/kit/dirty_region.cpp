/*
 * Records changed pixels as rectangles, trading a little extra area for a shorter list. A new
 * rectangle is tried against the last one only, then appended; a full list collapses into one
 * bounding box.
 */
#include "platform/kit/dirty_region.h"

#include <algorithm>

void DirtyRegion::AddSlow(const PixelRect& rect) {
  if (count_ > 0) {
    // Merging with the last rectangle may cover a few unchanged pixels,
    // which costs less than another rectangle to show. Both are non-empty.
    PixelRect& last = rects_[count_ - 1];
    constexpr long long kWaste = 32;
    const int left = std::min(last.x, rect.x);
    const int top = std::min(last.y, rect.y);
    const int right = std::max(last.Right(), rect.Right());
    const int bottom = std::max(last.Bottom(), rect.Bottom());
    const long long merged = static_cast<long long>(right - left) * (bottom - top);
    const long long apart = static_cast<long long>(last.width) * last.height +
                            static_cast<long long>(rect.width) * rect.height;
    // Single pixels at (0,0) and (4,4) merge, since 25 <= 2 + 32; at (0,0) and (5,5) the box holds
    // 36, so they stay apart.
    if (merged <= apart + kWaste) {
      last = {left, top, right - left, bottom - top};
      return;
    }
  }
  if (count_ < kCapacity) {
    rects_[count_++] = rect;
    return;
  }
  PixelRect bounds = rect;
  for (std::size_t i = 0; i < count_; ++i) bounds = Union(bounds, rects_[i]);
  rects_[0] = bounds;
  count_ = 1;
}

void DirtyRegion::RemoveInside(const PixelRect& area) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    // kept never passes i, so the list is compacted in place.
    if (!area.Contains(rects_[i])) rects_[kept++] = rects_[i];
  }
  count_ = kept;
}
