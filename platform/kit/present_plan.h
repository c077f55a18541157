#pragma once

#include <cstddef>
#include <vector>

#include "platform/kit/dirty_region.h"

// Turns a frame's dirty rectangles into the few worth sending to the screen.
// Each rectangle sent costs the window system a request (measured on Xvfb:
// about 1.2 us, as much as copying some 500 pixels), so rectangles that lie
// close together are sent as one: the screen is cut into 16x16 cells, the
// rectangles starting in one cell become their bounding box, and neighbouring
// boxes along a row of cells are joined while that wastes fewer pixels than
// one cell holds.
class PresentPlan {
 public:
  static constexpr int kCell = 16;
  static constexpr long long kRectangleCost = static_cast<long long>(kCell) * kCell;

  // Sizes the plan for a drawing area; allocates, so it is done on a resize,
  // never in a frame.
  void Resize(int width, int height);

  // The rectangles to send for `dirty`, clipped to the drawing area; they
  // cover every dirty pixel. Valid until the next call.
  const std::vector<PixelRect>& Plan(const DirtyRegion& dirty);

 private:
  int width_ = 0;
  int height_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<PixelRect> cells_;
  std::vector<PixelRect> planned_;
};
