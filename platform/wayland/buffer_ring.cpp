#include "platform/wayland/buffer_ring.h"

#include <cstring>

void BufferRing::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  for (Slot& slot : slots_) {
    slot.pixels = nullptr;
    slot.held = false;
    slot.stale.clear();
    slot.stale.reserve(kStaleCapacity);  // a frame allocates nothing
    slot.all_stale = true;
  }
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
  slot.stale.clear();
  slot.all_stale = true;
  return count_++;
}

void BufferRing::AddStale(const PixelRect& rect) {
  for (std::size_t i = 0; i < count_; ++i) {
    Slot& slot = slots_[i];
    if (slot.all_stale) continue;
    if (slot.stale.size() == kStaleCapacity) {
      slot.all_stale = true;
      slot.stale.clear();
      continue;
    }
    slot.stale.push_back(rect);
  }
}

void BufferRing::Changed(const DirtyRegion& changed, const std::vector<PixelRect>& planned) {
  const PixelRect bounds{0, 0, width_, height_};
  for (const PixelRect& rect : changed) {
    const PixelRect clipped = Intersection(rect, bounds);
    if (!clipped.Empty()) AddStale(clipped);
  }
  for (const PixelRect& rect : planned) {
    const PixelRect clipped = Intersection(rect, bounds);
    if (!clipped.Empty()) since_commit_.Add(clipped);
  }
}

void BufferRing::Changed(const std::vector<PixelRect>& rects) {
  const PixelRect bounds{0, 0, width_, height_};
  for (const PixelRect& rect : rects) {
    const PixelRect clipped = Intersection(rect, bounds);
    if (clipped.Empty()) continue;
    AddStale(clipped);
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
  last_copied_ = 0;
  const auto copy = [&](const PixelRect& stale) {
    const PixelRect rect = Intersection(stale, bounds);
    for (int y = rect.y; y < rect.Bottom(); ++y) {
      std::memcpy(slot.pixels + static_cast<std::size_t>(y) * width_ + rect.x, canvas.Row(y) + rect.x,
                  static_cast<std::size_t>(rect.width) * 4);
    }
    last_copied_ += rect.Area();
  };
  if (slot.all_stale) {
    copy(bounds);
  } else {
    for (const PixelRect& stale : slot.stale) copy(stale);
  }
  slot.stale.clear();
  slot.all_stale = false;
  slot.held = true;
  // One present per commit gives at most kDamageRectangles already; changes
  // gathered over several (a commit that waited for a release) are planned
  // again, so a commit never damages more.
  if (since_commit_.Count() <= kDamageRectangles) {
    damage_.assign(since_commit_.begin(), since_commit_.end());
  } else {
    const std::vector<PixelRect>& planned = plan_.Plan(since_commit_, kDamageRectangles);
    damage_.assign(planned.begin(), planned.end());
  }
  since_commit_.Clear();
  return damage_;
}

void BufferRing::Released(std::size_t slot) {
  if (slot < count_) slots_[slot].held = false;
}
