/*
 * Tracks, for a small set of pixel buffers, which parts lag behind a canvas, and copies just those
 * parts before a buffer is handed out. Changes feed two separate records: a stale list per buffer,
 * which decides what is copied, and one region since the last commit, which becomes the damage.
 * Write settles both and marks the buffer held until Released frees it. Reset must come before
 * Add, as it sets the size that clipping and row offsets use.
 */
#include "platform/wayland/buffer_ring.h"

#include <cstring>

void BufferRing::Reset(int width, int height, std::uint32_t spare) {
  width_ = width;
  height_ = height;
  spare_ = spare;
  current_.reset();
  for (Slot& slot : slots_) {
    slot.pixels = nullptr;
    slot.held = false;
    slot.stale.clear();
    slot.stale.reserve(kStaleCapacity);  // a frame allocates nothing
    slot.all_stale = true;
    slot.black = false;
  }
  count_ = 0;
  since_commit_.Clear();
  since_commit_.Add({0, 0, width, height});
  plan_.Resize(width, height);
  damage_.reserve(DirtyRegion::kCapacity);
}

std::size_t BufferRing::Add(std::uint32_t* pixels, bool black) {
  Slot& slot = slots_[count_];
  slot.pixels = pixels;
  slot.held = false;
  slot.stale.clear();
  slot.all_stale = true;
  slot.black = black;
  return count_++;
}

// Copies nothing: the caller must already have made the buffer match the canvas. Clearing black
// here also keeps LendBlack from lending the same buffer twice.
void BufferRing::SetCurrent(std::optional<std::size_t> slot) {
  current_ = slot;
  if (!slot) return;
  slots_[*slot].stale.clear();
  slots_[*slot].all_stale = false;
  slots_[*slot].black = false;
}

std::optional<std::size_t> BufferRing::FreeBlack() const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (!slots_[i].held && slots_[i].black) return i;
  }
  return std::nullopt;
}

std::uint32_t* BufferRing::LendBlack(int width, int height) {
  if (width != width_ || height != height_) return nullptr;
  const std::optional<std::size_t> slot = FreeBlack();
  if (!slot) return nullptr;
  SetCurrent(slot);
  return slots_[*slot].pixels;
}

bool BufferRing::MoveCanvasOn(Canvas& canvas) {
  if (!CanvasHeld()) return false;
  const std::optional<std::size_t> slot = Free();
  if (!slot) return false;
  // The order matters: the copy reads the canvas's old pixels, so it precedes Relocate, and it
  // would be skipped as the canvas's own buffer if SetCurrent came first.
  BringUpToDate(*slot, canvas);
  canvas.Relocate(slots_[*slot].pixels);
  SetCurrent(slot);
  return true;
}

void BufferRing::AddStale(const PixelRect& rect) {
  for (std::size_t i = 0; i < count_; ++i) {
    Slot& slot = slots_[i];
    if (slot.all_stale || current_ == i) continue;
    // A full list gives way to one whole copy, so the reserved capacity is never outgrown.
    if (slot.stale.size() == kStaleCapacity) {
      slot.all_stale = true;
      slot.stale.clear();
      continue;
    }
    slot.stale.push_back(rect);
  }
}

// The fine rectangles go to the stale lists to keep copies small, the planned ones to the damage
// to keep its count low.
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

void BufferRing::Copy(Slot& slot, const PixelRect& area, const Canvas& canvas, bool lit_only) {
  const PixelRect rect = Intersection(area, Intersection({0, 0, width_, height_}, canvas.Bounds()));
  constexpr std::uint32_t kColour = 0x00FFFFFF;
  for (int y = rect.y; y < rect.Bottom(); ++y) {
    std::uint32_t* to = slot.pixels + static_cast<std::size_t>(y) * width_;
    const std::uint32_t* from = canvas.Row(y);
    if (lit_only) {
      for (int x = rect.x; x < rect.Right(); ++x) {
        // Black dots are skipped, so the target must be black already. With a spare byte of 0,
        // 0xFF102030 is stored as 0x00102030.
        if ((from[x] & kColour) != 0) to[x] = (from[x] & kColour) | spare_;
      }
    } else if (canvas.Spare() == spare_) {
      std::memcpy(to + rect.x, from + rect.x, static_cast<std::size_t>(rect.width) * 4);
    } else {
      for (int x = rect.x; x < rect.Right(); ++x) to[x] = (from[x] & kColour) | spare_;
    }
  }
  last_copied_ += rect.Area();
}

void BufferRing::BringUpToDate(std::size_t index, const Canvas& canvas) {
  Slot& slot = slots_[index];
  last_copied_ = 0;
  if (current_ == index) return;  // the canvas's own pixels
  // Tested before all_stale, because Add sets both for a black buffer and the whole copy would
  // otherwise win.
  if (slot.black) {
    // Black where the canvas has no ink: only the ink is copied, so pages
    // that stay black are never written.
    for (const PixelRect& inked : canvas.Ink()) Copy(slot, inked, canvas, false);
    Copy(slot, canvas.DotInk(), canvas, true);
  } else if (slot.all_stale) {
    Copy(slot, {0, 0, width_, height_}, canvas, false);
  } else {
    for (const PixelRect& stale : slot.stale) Copy(slot, stale, canvas, false);
  }
  slot.stale.clear();
  slot.all_stale = false;
  slot.black = false;
}

const std::vector<PixelRect>& BufferRing::Write(std::size_t index, const Canvas& canvas) {
  BringUpToDate(index, canvas);
  Slot& slot = slots_[index];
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

// The contents and stale list stay, since changes were recorded while it was held. After Reset the
// count is 0, so a late release is ignored until buffers are added.
void BufferRing::Released(std::size_t slot) {
  if (slot < count_) slots_[slot].held = false;
}
