#include "platform/kit/present_plan.h"

void PresentPlan::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  columns_ = (width + kCell - 1) / kCell;
  rows_ = (height + kCell - 1) / kCell;
  cells_.assign(static_cast<std::size_t>(columns_) * rows_, PixelRect{});
  planned_.clear();
  planned_.reserve(cells_.size());
}

const std::vector<PixelRect>& PresentPlan::Plan(const DirtyRegion& dirty) {
  planned_.clear();
  const PixelRect bounds{0, 0, width_, height_};
  for (const PixelRect& rect : dirty) {
    const PixelRect clipped = Intersection(rect, bounds);
    if (clipped.Empty()) continue;
    PixelRect& cell = cells_[static_cast<std::size_t>(clipped.y / kCell) * columns_ + clipped.x / kCell];
    cell = Union(cell, clipped);
  }
  for (int row = 0; row < rows_; ++row) {
    PixelRect pending{};
    for (int column = 0; column < columns_; ++column) {
      PixelRect& cell = cells_[static_cast<std::size_t>(row) * columns_ + column];
      if (cell.Empty()) continue;
      const PixelRect joined = Union(pending, cell);
      if (!pending.Empty() && joined.Area() - pending.Area() - cell.Area() > kRectangleCost) {
        planned_.push_back(pending);
        pending = cell;
      } else {
        pending = joined;
      }
      cell = {};
    }
    if (!pending.Empty()) planned_.push_back(pending);
  }
  return planned_;
}
