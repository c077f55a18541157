#include "platform/kit/present_plan.h"

#include <algorithm>
#include <limits>

void PresentPlan::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  // Every step gives at most as many boxes as it is given, and a plan starts
  // from a dirty region's rectangles (or a gathered region's cover of them).
  const std::size_t most = DirtyRegion::kCapacity;
  binned_.clear();
  binned_.reserve(most);
  planned_.clear();
  planned_.reserve(most);
  coarser_.clear();
  coarser_.reserve(most);
  partner_.reserve(most);
  cost_.reserve(most);
  alive_.reserve(most);
}

template <typename Rects>
void PresentPlan::Bin(const Rects& from, int cell) {
  const long long columns = (width_ + cell - 1) / cell;
  const long long cell_area = static_cast<long long>(cell) * cell;
  const PixelRect bounds{0, 0, width_, height_};
  planned_.clear();
  // Each rectangle keyed by the cell it starts in, in reading order, and
  // sorted by that key: the boxes of the cells come out in reading order.
  // Sorting the few hundred rectangles of a frame touches only them, where
  // a grid of cells (32,400 of them at 3840x2160) put each in a cache line
  // of its own, a miss apiece after the wait between ticks.
  binned_.clear();
  for (const PixelRect& rect : from) {
    const PixelRect clipped = Intersection(rect, bounds);
    if (clipped.Empty()) continue;
    binned_.push_back({(clipped.y / cell) * columns + clipped.x / cell, clipped});
  }
  std::sort(binned_.begin(), binned_.end(),
            [](const Binned& a, const Binned& b) { return a.cell < b.cell; });
  PixelRect pending{};
  long long pending_row = 0;
  for (std::size_t i = 0; i < binned_.size();) {
    // The bounding box of the rectangles starting in this cell.
    const long long at = binned_[i].cell;
    PixelRect box = binned_[i].rect;
    for (++i; i < binned_.size() && binned_[i].cell == at; ++i) box = Union(box, binned_[i].rect);
    // Neighbouring boxes along a row of cells join while that wastes fewer
    // pixels than one cell holds.
    const long long row = at / columns;
    if (!pending.Empty() && row != pending_row) {
      planned_.push_back(pending);
      pending = {};
    }
    pending_row = row;
    const PixelRect joined = Union(pending, box);
    if (!pending.Empty() && joined.Area() - pending.Area() - box.Area() >= cell_area) {
      planned_.push_back(pending);
      pending = box;
    } else {
      pending = joined;
    }
  }
  if (!pending.Empty()) planned_.push_back(pending);
}

namespace {

// Pixels the bounding box of two rectangles adds to their own.
long long JoinCost(const PixelRect& a, const PixelRect& b) { return Union(a, b).Area() - a.Area() - b.Area(); }

}  // namespace

void PresentPlan::MergeCheapest(std::size_t most) {
  // Each box keeps its cheapest partner among the boxes after it, so a
  // merge looks again only at the boxes it concerns.
  const std::size_t count = planned_.size();
  if (count <= most) return;
  partner_.assign(count, 0);
  cost_.assign(count, 0);
  alive_.assign(count, 1);
  auto find_partner = [&](std::size_t a) {
    cost_[a] = std::numeric_limits<long long>::max();
    for (std::size_t b = a + 1; b < count; ++b) {
      if (!alive_[b]) continue;
      const long long cost = JoinCost(planned_[a], planned_[b]);
      if (cost < cost_[a]) {
        cost_[a] = cost;
        partner_[a] = b;
      }
    }
  };
  for (std::size_t a = 0; a + 1 < count; ++a) find_partner(a);
  cost_[count - 1] = std::numeric_limits<long long>::max();
  for (std::size_t left = count; left > most; --left) {
    std::size_t best = 0;
    for (std::size_t a = 1; a < count; ++a) {
      if (alive_[a] && (!alive_[best] || cost_[a] < cost_[best])) best = a;
    }
    const std::size_t other = partner_[best];
    planned_[best] = Union(planned_[best], planned_[other]);
    alive_[other] = 0;
    // The merged box has a new cheapest partner, and boxes before it may
    // now be cheapest with it, or have lost theirs.
    for (std::size_t a = 0; a < count; ++a) {
      if (!alive_[a]) continue;
      if (a == best || (a < best && (partner_[a] == other || partner_[a] == best))) {
        find_partner(a);
      } else if (a < best) {
        const long long cost = JoinCost(planned_[a], planned_[best]);
        if (cost < cost_[a]) {
          cost_[a] = cost;
          partner_[a] = best;
        }
      } else if (a < other && partner_[a] == other) {
        find_partner(a);
      }
    }
  }
  std::size_t kept = 0;
  for (std::size_t a = 0; a < count; ++a) {
    if (alive_[a]) planned_[kept++] = planned_[a];
  }
  planned_.resize(kept);
}

const std::vector<PixelRect>& PresentPlan::Plan(const DirtyRegion& dirty, std::size_t most) {
  Bin(dirty, kCell);
  if (most == kUnlimited) return planned_;
  most = std::max<std::size_t>(most, 1);
  for (int cell = 2 * kCell; planned_.size() > std::max(kCoarseEnough, most); cell *= 2) {
    coarser_.assign(planned_.begin(), planned_.end());
    Bin(coarser_, cell);
  }
  MergeCheapest(most);
  return planned_;
}
