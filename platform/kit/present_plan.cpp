#include "platform/kit/present_plan.h"

#include <limits>

void PresentPlan::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  const int columns = (width + kCell - 1) / kCell;
  const int rows = (height + kCell - 1) / kCell;
  cells_.assign(static_cast<std::size_t>(columns) * rows, PixelRect{});
  planned_.clear();
  planned_.reserve(cells_.size() + DirtyRegion::kCapacity);
  coarser_.clear();
  coarser_.reserve(planned_.capacity());
}

template <typename Rects>
void PresentPlan::Bin(const Rects& from, int cell) {
  const int columns = (width_ + cell - 1) / cell;
  const int rows = (height_ + cell - 1) / cell;
  const long long cell_area = static_cast<long long>(cell) * cell;
  const PixelRect bounds{0, 0, width_, height_};
  planned_.clear();
  for (const PixelRect& rect : from) {
    const PixelRect clipped = Intersection(rect, bounds);
    if (clipped.Empty()) continue;
    PixelRect& box = cells_[static_cast<std::size_t>(clipped.y / cell) * columns + clipped.x / cell];
    box = Union(box, clipped);
  }
  for (int row = 0; row < rows; ++row) {
    PixelRect pending{};
    for (int column = 0; column < columns; ++column) {
      PixelRect& box = cells_[static_cast<std::size_t>(row) * columns + column];
      if (box.Empty()) continue;
      const PixelRect joined = Union(pending, box);
      if (!pending.Empty() && joined.Area() - pending.Area() - box.Area() >= cell_area) {
        planned_.push_back(pending);
        pending = box;
      } else {
        pending = joined;
      }
      box = {};
    }
    if (!pending.Empty()) planned_.push_back(pending);
  }
}

void PresentPlan::MergeCheapest() {
  // At most kCoarseEnough boxes come here, so trying every pair is cheap.
  while (planned_.size() > kMostRectangles) {
    std::size_t best_a = 0, best_b = 1;
    long long best_cost = std::numeric_limits<long long>::max();
    for (std::size_t a = 0; a < planned_.size(); ++a) {
      for (std::size_t b = a + 1; b < planned_.size(); ++b) {
        const long long cost = Union(planned_[a], planned_[b]).Area() - planned_[a].Area() - planned_[b].Area();
        if (cost < best_cost) {
          best_cost = cost;
          best_a = a;
          best_b = b;
        }
      }
    }
    planned_[best_a] = Union(planned_[best_a], planned_[best_b]);
    planned_[best_b] = planned_.back();
    planned_.pop_back();
  }
}

const std::vector<PixelRect>& PresentPlan::Plan(const DirtyRegion& dirty) {
  Bin(dirty, kCell);
  for (int cell = 2 * kCell; planned_.size() > kCoarseEnough; cell *= 2) {
    coarser_.assign(planned_.begin(), planned_.end());
    Bin(coarser_, cell);
  }
  MergeCheapest();
  return planned_;
}
