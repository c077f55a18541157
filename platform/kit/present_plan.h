#pragma once

#include <cstddef>
#include <vector>

#include "platform/kit/dirty_region.h"

// Turns a frame's dirty rectangles into the few worth sending to the screen.
// A compositor that gets more than 20 damage rectangles in one commit
// repaints their bounding box instead (wlroots does), and repaints the
// damage of every frame a buffer missed, so a plan has at most as many as
// the port asks (RunnerPort::MostRectangles: 6 for a Wayland surface,
// kMostRectangles unless a port says otherwise, kUnlimited for an X server,
// which copies every pixel it is sent), chosen to cover the changes with
// little area:
//   1. the screen is cut into cells (16x16 pixels to start with); the
//      rectangles starting in one cell become their bounding box, and
//      neighbouring boxes along a row of cells are joined while that wastes
//      fewer pixels than one cell holds;
//   2. while that leaves more than kCoarseEnough boxes (or the most asked
//      for, if more), step 1 runs again with cells twice as large: step 3
//      costs about the square of what it starts from, and from 48 boxes it
//      took most of a Wayland frame's plan;
//   3. while more than the most asked for are left, the two whose bounding box
//      adds the fewest pixels become one (each box remembers its cheapest
//      partner, so a merge looks again only at the boxes it concerns).
// Scattered dots so stay apart: a plan never grows into one box the size of
// the screen unless the changes are spread over all of it.
class PresentPlan {
 public:
  static constexpr int kCell = 16;
  static constexpr std::size_t kMostRectangles = 20;
  static constexpr std::size_t kCoarseEnough = 24;

  // Sizes the plan for a drawing area; allocates, so it is done on a resize,
  // never in a frame.
  void Resize(int width, int height);

  // The rectangles to send for `dirty`, clipped to the drawing area; they
  // cover every dirty pixel. At most `most` of them (steps 2 and 3); with
  // kUnlimited, step 1's alone, the tightest cover, for a window system
  // where every pixel sent costs and the number of rectangles hardly does
  // (a plain X server). Valid until the next call.
  static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);
  const std::vector<PixelRect>& Plan(const DirtyRegion& dirty, std::size_t most = kMostRectangles);

  // The most damage rectangles a Wayland commit reports. wlroots repaints,
  // for a buffer of its own, the damage of every commit since it last drew
  // into that buffer, and the bounding box of more than 20 rectangles: a few
  // a commit keep that union under 20. Measured against the tightest cover
  // (some 100 rectangles a Velorin frame) in the same rounds, the 6 cost
  // sway less on sway 1.7 and on sway 1.10 (wlroots 0.18) alike.
  static constexpr std::size_t kCompositorDamage = 6;

 private:
  // Step 1 with cells of `cell` pixels, from `from` into planned_.
  template <typename Rects>
  void Bin(const Rects& from, int cell);
  // Step 3 down to `most`; allocates nothing once Resize has run.
  void MergeCheapest(std::size_t most);

  int width_ = 0;
  int height_ = 0;
  // Step 1's rectangles, each with the cell (in reading order) it starts in.
  struct Binned {
    long long cell;
    PixelRect rect;
  };
  std::vector<Binned> binned_;
  std::vector<PixelRect> planned_;
  std::vector<PixelRect> coarser_;
  // Step 3's bookkeeping: each box's cheapest later partner, its cost, and
  // whether the box is still there.
  std::vector<std::size_t> partner_;
  std::vector<long long> cost_;
  std::vector<unsigned char> alive_;
};
