#include "platform/wayland/buffer_ring.h"

#include <cstring>

void BufferRing::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  slots_ = {};
  count_ = 0;
  since_commit_.Clear();
  since_commit_.Add({0, 0, width, height});
  plan_.Resize(width, height);
  damage_.reserve(DirtyRegion::kCapacity);
}

std::size_t BufferRing::Add(std::uint32_t* pixels) {
  Slot& slot = slots_[count_];
  slot.pixels = pixels;
  slot.held = false;
  slot.stale.Clear();
  slot.stale.Add({0, 0, width_, height_});
  return count_++;
}

void BufferRing::Changed(const std::vector<PixelRect>& rects) {
  const PixelRect bounds{0, 0, width_, height_};
  for (const PixelRect& rect : rects) {
    const PixelRect clipped = Intersection(rect, bounds);
    if (clipped.Empty()) continue;
    for (std::size_t i = 0; i < count_; ++i) slots_[i].stale.Add(clipped);
    since_commit_.Add(clipped);
  }
}

std::optional<std::size_t> BufferRing::Free() const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (!slots_[i].held) return i;
  }
  return std::nullopt;
}

const std::vector<PixelRect>& BufferRing::Write(std::size_t index, const Canvas& canvas) {
  Slot& slot = slots_[index];
  const PixelRect bounds = Intersection({0, 0, width_, height_}, canvas.Bounds());
  for (const PixelRect& stale : slot.stale) {
    const PixelRect rect = Intersection(stale, bounds);
    for (int y = rect.y; y < rect.Bottom(); ++y) {
      std::memcpy(slot.pixels + static_cast<std::size_t>(y) * width_ + rect.x, canvas.Row(y) + rect.x,
                  static_cast<std::size_t>(rect.width) * 4);
    }
  }
  slot.stale.Clear();
  slot.held = true;
  // One present per commit gives at most kMostRectangles already; changes
  // gathered over several (a commit that waited for a release) are planned
  // again, so a commit never damages more.
  if (since_commit_.Count() <= PresentPlan::kMostRectangles) {
    damage_.assign(since_commit_.begin(), since_commit_.end());
  } else {
    const std::vector<PixelRect>& planned = plan_.Plan(since_commit_);
    damage_.assign(planned.begin(), planned.end());
  }
  since_commit_.Clear();
  return damage_;
}

void BufferRing::Released(std::size_t slot) {
  if (slot < count_) slots_[slot].held = false;
}
