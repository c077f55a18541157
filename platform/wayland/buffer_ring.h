#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/kit/canvas.h"
#include "platform/kit/dirty_region.h"
#include "platform/kit/present_plan.h"

// The pixel buffers one surface shows, kept in step with its canvas. A
// compositor reads a buffer from its attach until it sends `release` (sway
// keeps one until the next commit), so a buffer is written only while it is
// free: two are enough when the compositor gives the last one back before
// the next tick, and with both held the commit waits for a release (the
// changes gather for it; the canvas goes on being drawn). A third buffer
// would cost a full window of memory for the few ticks it serves: sway
// holds both only while it maps the window, and gives the last one back
// within a millisecond of the next commit after that. Each buffer remembers
// where it differs from the canvas (the canvas's own changed rectangles,
// single dots for a star field, since it was last written) and is brought
// up to date there,
// and only there, just before it is shown: copying the few large rectangles
// planned for the compositor instead would copy far more. The damage of a
// commit is the plan's rectangles since the previous commit, at most
// kDamageRectangles. No Wayland here: the port makes the buffers and sends
// the requests; this says which buffer and which pixels.
class BufferRing {
 public:
  static constexpr std::size_t kMostBuffers = 2;
  // Damage rectangles a commit has at most. A compositor that reuses its
  // own buffers (wlroots) repaints the damage of every commit since it last
  // drew into the buffer at hand, two or three commits' worth, and falls
  // back to their bounding box beyond 20 rectangles: a few a commit keep
  // that union under 20.
  static constexpr std::size_t kDamageRectangles = 6;

  // A new size: every buffer is dropped (the port destroys its own), and the
  // next commit damages the whole area.
  void Reset(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t Count() const { return count_; }

  // Adds a buffer of Width() x Height() pixels, `width` to a row, which the
  // ring writes from now on; its number. It differs from the canvas
  // everywhere. At most kMostBuffers.
  std::size_t Add(std::uint32_t* pixels);
  // The canvas changed in `changed` since the last call; `planned` covers
  // it in at most kDamageRectangles, for the damage.
  void Changed(const DirtyRegion& changed, const std::vector<PixelRect>& planned);
  // The same rectangles for both.
  void Changed(const std::vector<PixelRect>& rects);
  void ChangedAll() { Changed({PixelRect{0, 0, width_, height_}}); }
  // True while there is damage no commit has shown yet.
  bool Pending() const { return !since_commit_.Empty(); }

  // A buffer that may be written now, if any.
  std::optional<std::size_t> Free() const;
  // Whether a buffer may be added (all present ones are held).
  bool CanGrow() const { return !Free() && count_ < kMostBuffers; }
  // Brings buffer `slot` (a free one) up to date with `canvas` and marks it
  // held; returns the damage for its commit, which covers every pixel that
  // changed since the previous commit. Valid until the next call.
  const std::vector<PixelRect>& Write(std::size_t slot, const Canvas& canvas);
  // The compositor gave the buffer back.
  void Released(std::size_t slot);
  bool Held(std::size_t slot) const { return slots_[slot].held; }
  // Pixels the last Write copied.
  long long LastCopied() const { return last_copied_; }

  // Changes a buffer can wait with before it is written whole instead.
  static constexpr std::size_t kStaleCapacity = 4 * DirtyRegion::kCapacity;

 private:
  struct Slot {
    std::uint32_t* pixels = nullptr;
    bool held = false;
    // Where it differs from the canvas: these, or all of it.
    std::vector<PixelRect> stale;
    bool all_stale = true;
  };
  void AddStale(const PixelRect& rect);
  int width_ = 0;
  int height_ = 0;
  std::array<Slot, kMostBuffers> slots_{};
  std::size_t count_ = 0;
  DirtyRegion since_commit_;
  PresentPlan plan_;
  std::vector<PixelRect> damage_;
  long long last_copied_ = 0;
};
