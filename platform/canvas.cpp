#include "platform/canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// The pixel column or row containing coordinate v, or `limit` (outside) when
// v is not finite or lies outside [0, limit): keeps huge values from
// overflowing the conversion to int.
int CellOf(double v, int limit) {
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

Canvas::Canvas(int width, int height, ColorValue fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, ToPixel(fill)) {
  dirty_.Add(Bounds());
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
    std::copy_n(Row(y), keep_width, resized.data() + static_cast<std::size_t>(y) * width);
  }
  pixels_.swap(resized);
  width_ = width;
  height_ = height;
  dirty_.Clear();
  dirty_.Add(Bounds());
}

void Canvas::SetPixel(int x, int y, ColorValue color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint32_t& pixel = At(x, y);
  const std::uint32_t value = ToPixel(color);
  if (pixel == value) return;
  pixel = value;
  dirty_.Add({x, y, 1, 1});
}

void Canvas::FillRect(const PixelRect& rect, ColorValue color) {
  const PixelRect area = Intersection(rect, Bounds());
  if (area.Empty()) return;
  const std::uint32_t value = ToPixel(color);
  // Only the rows and columns that really change are reported.
  PixelRect changed{};
  for (int y = area.y; y < area.Bottom(); ++y) {
    std::uint32_t* row = &At(area.x, y);
    int first = -1;
    int last = -1;
    for (int i = 0; i < area.width; ++i) {
      if (row[i] != value) {
        if (first < 0) first = i;
        last = i;
        row[i] = value;
      }
    }
    if (first >= 0) changed = Union(changed, {area.x + first, y, last - first + 1, 1});
  }
  dirty_.Add(changed);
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
  const int left = ClampBound(std::floor(centre_x - radius - 0.5), width_);
  const int right = ClampBound(std::ceil(centre_x + radius + 0.5), width_);
  const int top = ClampBound(std::floor(centre_y - radius - 0.5), height_);
  const int bottom = ClampBound(std::ceil(centre_y + radius + 0.5), height_);
  for (int y = top; y < bottom; ++y) {
    const double dy = y + 0.5 - centre_y;
    for (int x = left; x < right; ++x) {
      const double dx = x + 0.5 - centre_x;
      if (std::fabs(std::sqrt(dx * dx + dy * dy) - radius) <= 0.5) SetPixel(x, y, color);
    }
  }
}
