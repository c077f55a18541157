#pragma once

#include <array>
#include <cstddef>

#include "platform/kit/pixel_rect.h"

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
