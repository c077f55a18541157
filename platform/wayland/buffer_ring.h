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
// and only there: copying the few large rectangles planned for the
// compositor instead would copy far more. The canvas itself may live in one
// of the buffers (the current one, never stale): then a tick draws straight
// into the buffer that is shown next, and once it is committed the canvas
// moves on to a free buffer, brought up to date from the one just shown
// (the usual buffer-age scheme), so the picture is held nowhere else. A
// buffer made black is brought up to date by copying only what the canvas
// may have that is not black (its ink). The damage of a
// commit is the plan's rectangles since the previous commit, at most
// kDamageRectangles. No Wayland here: the port makes the buffers and sends
// the requests; this says which buffer and which pixels.
class BufferRing {
 public:
  static constexpr std::size_t kMostBuffers = 2;
  // Damage rectangles a commit has at most (the present plan's rule for
  // compositors).
  static constexpr std::size_t kDamageRectangles = PresentPlan::kCompositorDamage;

  // A new size: every buffer is dropped (the port destroys its own), and the
  // next commit damages the whole area. `spare`: the byte above the colour
  // in the buffers' pixels.
  void Reset(int width, int height, std::uint32_t spare = 0);
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t Count() const { return count_; }

  // Adds a buffer of Width() x Height() pixels, `width` to a row, which the
  // ring writes from now on; its number. It differs from the canvas
  // everywhere, or, `black`, it is all black (the spare byte and 0). At most
  // kMostBuffers.
  std::size_t Add(std::uint32_t* pixels, bool black = false);
  // The canvas lives in buffer `slot` from now on (or in none): written by
  // the canvas itself, it is never stale.
  void SetCurrent(std::optional<std::size_t> slot);
  std::optional<std::size_t> Current() const { return current_; }
  // A free buffer never written since it was made black, if any.
  std::optional<std::size_t> FreeBlack() const;
  std::uint32_t* Pixels(std::size_t slot) const { return slots_[slot].pixels; }
  // Copies into buffer `slot` (a free one) where it differs from `canvas`.
  void BringUpToDate(std::size_t slot, const Canvas& canvas);
  // For a canvas moving into the buffers (PixelMemory::Lend): a free buffer
  // of this size still all black, which becomes the current one; else null.
  std::uint32_t* LendBlack(int width, int height);
  // The compositor holds the buffer `canvas` is in: moves it on to a free
  // one brought up to date (Canvas::Relocate), which becomes the current
  // one. False when none is free (a release moves it later).
  bool MoveCanvasOn(Canvas& canvas);
  // The canvas is in a buffer the compositor holds: nothing may be drawn.
  bool CanvasHeld() const { return current_ && slots_[*current_].held; }
  // The canvas changed in `changed` since the last call; `planned` covers
  // it in at most kDamageRectangles, for the damage.
  void Changed(const DirtyRegion& changed, const std::vector<PixelRect>& planned);
  // The same rectangles for both.
  void Changed(const std::vector<PixelRect>& rects);
  // True while there is damage no commit has shown yet.
  bool Pending() const { return !since_commit_.Empty(); }

  // A buffer that may be written now, if any.
  std::optional<std::size_t> Free() const;
  // Whether a buffer may be added (all present ones are held).
  bool CanGrow() const { return !Free() && count_ < kMostBuffers; }
  // Brings buffer `slot` (a free one, or the current one, which is up to
  // date) up to date with `canvas` and marks it
  // held; returns the damage for its commit, which covers every pixel that
  // changed since the previous commit. Valid until the next call.
  const std::vector<PixelRect>& Write(std::size_t slot, const Canvas& canvas);
  // The compositor gave the buffer back.
  void Released(std::size_t slot);
  bool Held(std::size_t slot) const { return slots_[slot].held; }
  // The compositor holds buffer `slot` (one kept across a size it could not
  // make buffers for).
  void Hold(std::size_t slot) { slots_[slot].held = true; }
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
    bool black = false;  // all black, never written: only the ink differs
  };
  void Copy(Slot& slot, const PixelRect& rect, const Canvas& canvas, bool lit_only);
  void AddStale(const PixelRect& rect);
  int width_ = 0;
  int height_ = 0;
  std::array<Slot, kMostBuffers> slots_{};
  std::size_t count_ = 0;
  std::optional<std::size_t> current_;
  std::uint32_t spare_ = 0;
  DirtyRegion since_commit_;
  PresentPlan plan_;
  std::vector<PixelRect> damage_;
  long long last_copied_ = 0;
};
