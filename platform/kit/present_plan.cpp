#include "platform/kit/present_plan.h"

#include <algorithm>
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
  partner_.reserve(planned_.capacity());
  cost_.reserve(planned_.capacity());
  alive_.reserve(planned_.capacity());
  touched_.clear();
  touched_.reserve(planned_.capacity());
}

template <typename Rects>
void PresentPlan::Bin(const Rects& from, int cell) {
  const int columns = (width_ + cell - 1) / cell;
  const long long cell_area = static_cast<long long>(cell) * cell;
  const PixelRect bounds{0, 0, width_, height_};
  planned_.clear();
  touched_.clear();
  for (const PixelRect& rect : from) {
    const PixelRect clipped = Intersection(rect, bounds);
    if (clipped.Empty()) continue;
    const std::size_t at = static_cast<std::size_t>(clipped.y / cell) * columns + clipped.x / cell;
    PixelRect& box = cells_[at];
    if (box.Empty()) touched_.push_back(at);
    box = Union(box, clipped);
  }
  // Only the cells something landed in, in reading order: a frame touches a
  // few hundred of the 8,000 cells of a 1080p screen, and visiting them all
  // cost more than the rest of the plan.
  std::sort(touched_.begin(), touched_.end());
  PixelRect pending{};
  std::size_t pending_row = 0;
  for (const std::size_t at : touched_) {
    PixelRect& box = cells_[at];
    const std::size_t row = at / static_cast<std::size_t>(columns);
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
    box = {};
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
