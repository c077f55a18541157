#pragma once

#include <cstddef>
#include <vector>

#include "platform/kit/dirty_region.h"

// Turns a frame's dirty rectangles into the few worth sending to the screen.
// Each rectangle sent costs the window system a request (measured on Xvfb:
// about 1.2 us, as much as copying some 500 pixels), and a compositor that
// gets more than 20 damage rectangles in one commit repaints their bounding
// box instead (wlroots does), so a plan has at most kMostRectangles, chosen
// to cover the changes with little area:
//   1. the screen is cut into cells (16x16 pixels to start with); the
//      rectangles starting in one cell become their bounding box, and
//      neighbouring boxes along a row of cells are joined while that wastes
//      fewer pixels than one cell holds;
//   2. while that leaves more than kCoarseEnough boxes, step 1 runs again
//      with cells twice as large;
//   3. while more than kMostRectangles are left, the two whose bounding box
//      adds the fewest pixels become one.
// Scattered dots so stay apart: a plan never grows into one box the size of
// the screen unless the changes are spread over all of it.
class PresentPlan {
 public:
  static constexpr int kCell = 16;
  static constexpr std::size_t kMostRectangles = 20;
  static constexpr std::size_t kCoarseEnough = 32;

  // Sizes the plan for a drawing area; allocates, so it is done on a resize,
  // never in a frame.
  void Resize(int width, int height);

  // The rectangles to send for `dirty`, clipped to the drawing area; they
  // cover every dirty pixel and never overlap the area twice over more than
  // step 3 makes them. Valid until the next call.
  const std::vector<PixelRect>& Plan(const DirtyRegion& dirty);

 private:
  // Step 1 with cells of `cell` pixels, from `from` into planned_.
  template <typename Rects>
  void Bin(const Rects& from, int cell);
  // Step 3.
  void MergeCheapest();

  int width_ = 0;
  int height_ = 0;
  std::vector<PixelRect> cells_;  // enough for the smallest cells
  std::vector<PixelRect> planned_;
  std::vector<PixelRect> coarser_;
};
