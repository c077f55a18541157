/*
 * Draws pixels, rectangles, rings and ellipses into a row-major array of 32-bit pixels. Two
 * rectangle sets travel with the pixels: dirty_ gathers what changed, and ink_ covers wherever a
 * pixel may be non-black. Drawing clips to the canvas first, then writes through Plot or FillRuns,
 * which report only pixels whose value differs. Neither of those two records ink, so their callers
 * must, because a black fill searches nothing outside ink_.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// The pixel column or row containing coordinate v, or `limit` (outside) when
// v is not finite or lies outside [0, limit): keeps huge values from
// overflowing the conversion to int.
int CellOf(double v, int limit) {
  // The negated test also catches NaN, which fails every comparison. With limit 640, 639.9 gives
  // 639, while 640.0 and -0.5 both give 640.
  if (!(v >= 0.0) || v >= static_cast<double>(limit)) return limit;
  return static_cast<int>(std::floor(v));
}

// Clamps a real pixel bound into [0, limit] before converting it.
int ClampBound(double v, int limit) {
  if (!(v > 0.0)) return 0;
  if (v >= static_cast<double>(limit)) return limit;
  return static_cast<int>(v);
}

}  // namespace

// pixels_ is sized from the clamped members, so the class must declare width_ and height_ before
// it. A negative side gives an empty canvas.
Canvas::Canvas(int width, int height, ColorValue fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, ToPixel(fill)) {
  dirty_.Add(Bounds());
  AddInk(Bounds(), ToPixel(fill));
}

ColorValue Canvas::ColorAt(int x, int y) const {
  const std::uint32_t pixel = Row(y)[x];
  return MakeColor(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                   static_cast<int>(pixel & 0xFF));
}

void Canvas::Resize(int width, int height, ColorValue fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<std::uint32_t> resized(static_cast<std::size_t>(width) * height, ToPixel(fill));
  const int keep_width = std::min(width, width_);
  const int keep_height = std::min(height, height_);
  for (int y = 0; y < keep_height; ++y) {
    // Copied row by row because the row length may differ, and before the swap, while Row still
    // reads the old pixels. Going from 4x3 to 6x2 keeps four pixels in each of two rows; columns 4
    // and 5 hold the fill.
    std::copy_n(Row(y), keep_width, resized.data() + static_cast<std::size_t>(y) * width);
  }
  pixels_.swap(resized);
  width_ = width;
  height_ = height;
  dirty_.Clear();
  dirty_.Add(Bounds());
  // Older ink stays recorded, since the kept pixels may be non-black. Rectangles now reaching past
  // the edge do no harm: FillRect intersects them with a clipped area.
  AddInk(Bounds(), ToPixel(fill));
}

// Does no clipping: x and y must already be on the canvas.
void Canvas::Plot(int x, int y, std::uint32_t value) {
  std::uint32_t& pixel = At(x, y);
  if (pixel == value) return;
  pixel = value;
  dirty_.Add({x, y, 1, 1});
}

void Canvas::SetPixel(int x, int y, ColorValue color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const std::uint32_t value = ToPixel(color);
  Plot(x, y, value);
  AddInk({x, y, 1, 1}, value);
}

void Canvas::FillRuns(const PixelRect& area, std::uint32_t value) {
  // Each run of pixels that really changes is reported, so clearing a few
  // small shapes off a large area reports those shapes, not the area.
  for (int y = area.y; y < area.Bottom(); ++y) {
    std::uint32_t* row = &At(area.x, y);
    int run_start = -1;
    // Runs one step past the end to close a run touching the right edge; the width test comes
    // first, so row[area.width] is never read. With area.x 10 and width 5, changes at 2 to 4 are
    // reported at i = 5 as x 12, width 3.
    for (int i = 0; i <= area.width; ++i) {
      const bool changes = i < area.width && row[i] != value;
      if (changes) {
        row[i] = value;
        if (run_start < 0) run_start = i;
      } else if (run_start >= 0) {
        dirty_.Add({area.x + run_start, y, i - run_start, 1});
        run_start = -1;
      }
    }
  }
}

void Canvas::FillRect(const PixelRect& rect, ColorValue color) {
  const PixelRect area = Intersection(rect, Bounds());
  if (area.Empty()) return;
  const std::uint32_t value = ToPixel(color);
  if (value != 0) {
    FillRuns(area, value);
    ink_.Add(area);
    return;
  }
  // Black: outside the ink there is nothing to change.
  for (const PixelRect& inked : ink_) FillRuns(Intersection(inked, area), value);
  // Must follow the fill, which walks ink_. Partly covered rectangles stay whole, so ink_ may
  // cover too much but never too little.
  ink_.RemoveInside(area);
}

void Canvas::Circle(double centre_x, double centre_y, double radius, ColorValue color) {
  if (!std::isfinite(centre_x) || !std::isfinite(centre_y) || !std::isfinite(radius)) return;
  radius = std::fabs(radius);
  if (radius < 1.0) {
    const int x = CellOf(centre_x, width_);
    const int y = CellOf(centre_y, height_);
    if (x < width_ && y < height_) SetPixel(x, y, color);
    return;
  }
  // Half a pixel of margin, rounded outward, takes in the whole ring; right and bottom are
  // exclusive. Centre 10 and radius 3 give columns 6 to 13.
  const int left = ClampBound(std::floor(centre_x - radius - 0.5), width_);
  const int right = ClampBound(std::ceil(centre_x + radius + 0.5), width_);
  const int top = ClampBound(std::floor(centre_y - radius - 0.5), height_);
  const int bottom = ClampBound(std::ceil(centre_y + radius + 0.5), height_);
  for (int y = top; y < bottom; ++y) {
    const double dy = y + 0.5 - centre_y;
    for (int x = left; x < right; ++x) {
      const double dx = x + 0.5 - centre_x;
      // Measured from pixel centres. Around (10, 10) with radius 3, pixel (12, 10) lies 2.55 away
      // and is drawn; (13, 10) lies 3.54 away and is not.
      if (std::fabs(std::sqrt(dx * dx + dy * dy) - radius) <= 0.5) SetPixel(x, y, color);
    }
  }
}

void Canvas::Ellipse(long long left, long long top, long long right, long long bottom, ColorValue pen,
                     std::optional<ColorValue> brush) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // An empty box must leave here, before its zero radius becomes a divisor.
  if (right == left || bottom == top) return;
  // In doubles relative to the centre: exact for any 32-bit box.
  const double centre_x = (static_cast<double>(left) + static_cast<double>(right)) / 2.0;
  const double centre_y = (static_cast<double>(top) + static_cast<double>(bottom)) / 2.0;
  const double radius_x = (static_cast<double>(right) - static_cast<double>(left)) / 2.0;
  const double radius_y = (static_cast<double>(bottom) - static_cast<double>(top)) / 2.0;
  auto inside = [&](long long x, long long y) {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    const double dx = (static_cast<double>(x) + 0.5 - centre_x) / radius_x;
    const double dy = (static_cast<double>(y) + 0.5 - centre_y) / radius_y;
    return dx * dx + dy * dy <= 1.0;
  };
  const long long first_x = std::max<long long>(left, 0), last_x = std::min<long long>(right, width_);
  const long long first_y = std::max<long long>(top, 0), last_y = std::min<long long>(bottom, height_);
  if (first_x >= last_x || first_y >= last_y) return;
  const std::uint32_t pen_value = ToPixel(pen);
  const PixelRect box{static_cast<int>(first_x), static_cast<int>(first_y), static_cast<int>(last_x - first_x),
                      static_cast<int>(last_y - first_y)};
  // The OR is nonzero if either colour is non-black, so one call records ink for the whole clipped
  // box.
  AddInk(box, pen_value | (brush ? ToPixel(*brush) : 0u));
  for (long long y = first_y; y < last_y; ++y) {
    for (long long x = first_x; x < last_x; ++x) {
      if (!inside(x, y)) continue;
      // Neighbours are tested against the ellipse, not the canvas, so a shape cut by the canvas
      // edge gets no pen line along the cut. A 4x4 box loses its corners, leaving eight pen pixels
      // around four brush pixels.
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (edge) {
        Plot(static_cast<int>(x), static_cast<int>(y), pen_value);
      } else if (brush) {
        Plot(static_cast<int>(x), static_cast<int>(y), ToPixel(*brush));
      }
    }
  }
}
