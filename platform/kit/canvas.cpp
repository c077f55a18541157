#include "platform/kit/canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// The pixel column or row containing coordinate v, or `limit` (outside) when
// v is not finite or lies outside [0, limit): keeps huge values from
// overflowing the conversion to int.
int CellOf(double v, int limit) {
  if (!(v >= 0.0) || v >= static_cast<double>(limit)) return limit;
  return static_cast<int>(v);  // truncation is the floor for v >= 0
}

// Clamps a real pixel bound into [0, limit] before converting it.
int ClampBound(double v, int limit) {
  if (!(v > 0.0)) return 0;
  if (v >= static_cast<double>(limit)) return limit;
  return static_cast<int>(v);
}

}  // namespace

void Canvas::Freeing::operator()(std::uint32_t* pixels) const { std::free(pixels); }

Canvas::OwnPixels Canvas::AllocateBlack(std::size_t count) {
  // calloc takes a large block straight from fresh zero pages, writing none.
  return OwnPixels(static_cast<std::uint32_t*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(std::uint32_t))));
}

Canvas::Canvas(int width, int height, ColorValue fill, PixelMemory* memory)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), memory_(memory) {
  const std::size_t count = static_cast<std::size_t>(width_) * height_;
  lent_ = memory_ != nullptr && count > 0 ? memory_->Lend(width_, height_) : nullptr;
  if (lent_ != nullptr) {
    pixels_ = lent_;
    spare_ = memory_->Spare();
  } else {
    own_pixels_ = AllocateBlack(count);
    if (own_pixels_ == nullptr) throw std::bad_alloc();
    pixels_ = own_pixels_.get();
  }
  // Fresh memory is black already: a black canvas touches none of it.
  if (Lit(ToPixel(fill))) std::fill(pixels_, pixels_ + count, Value(fill));
  dirty_.Add(Bounds());
  AddInk(Bounds(), ToPixel(fill));
}

Canvas::Canvas(const Canvas& other)
    : width_(other.width_),
      height_(other.height_),
      own_pixels_(AllocateBlack(static_cast<std::size_t>(other.width_) * other.height_)),
      spare_(other.spare_),
      dirty_(other.dirty_),
      ink_(other.ink_),
      dot_ink_(other.dot_ink_),
      small_shapes_(other.small_shapes_) {
  if (own_pixels_ == nullptr) throw std::bad_alloc();
  pixels_ = own_pixels_.get();
  std::copy_n(other.pixels_, static_cast<std::size_t>(width_) * height_, pixels_);
}

Canvas::~Canvas() {
  if (lent_ != nullptr) memory_->Return(lent_);
}

ColorValue Canvas::ColorAt(int x, int y) const {
  const std::uint32_t pixel = Row(y)[x];
  return MakeColor(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                   static_cast<int>(pixel & 0xFF));
}

void Canvas::Reallocate(int width, int height, std::uint32_t fill) {
  const std::size_t count = static_cast<std::size_t>(width) * height;
  std::uint32_t* lent = memory_ != nullptr && count > 0 ? memory_->Lend(width, height) : nullptr;
  OwnPixels own;
  std::uint32_t* target = lent;
  const std::uint32_t spare = lent != nullptr ? memory_->Spare() : 0;
  if (target == nullptr) {
    own = AllocateBlack(count);
    if (own == nullptr) {
      if (lent != nullptr) memory_->Return(lent);
      throw std::bad_alloc();
    }
    target = own.get();
  }
  const std::uint32_t fill_value = (fill & kColorBits) | spare;
  const PixelRect kept = Intersection(Bounds(), {0, 0, width, height});
  // Pixels keep their colour and take the new memory's spare byte.
  auto copy = [&](const PixelRect& area) {
    for (int y = area.y; y < area.Bottom(); ++y) {
      const std::uint32_t* from = Row(y);
      std::uint32_t* to = target + static_cast<std::size_t>(y) * width;
      if (spare == spare_) {
        std::copy_n(from + area.x, area.width, to + area.x);
      } else {
        for (int x = area.x; x < area.Right(); ++x) to[x] = (from[x] & kColorBits) | spare;
      }
    }
  };
  // The new memory is black (lent memory comes so): only the pixels that are
  // not are copied, so the pages of a large new image that stay black are
  // never touched.
  auto copy_lit = [&](const PixelRect& area) {
    for (int y = area.y; y < area.Bottom(); ++y) {
      const std::uint32_t* from = Row(y);
      std::uint32_t* to = target + static_cast<std::size_t>(y) * width;
      for (int x = area.x; x < area.Right(); ++x) {
        if (Lit(from[x])) to[x] = (from[x] & kColorBits) | spare;
      }
    }
  };
  if (!Lit(fill)) {
    for (const PixelRect& inked : ink_) copy(Intersection(inked, kept));
    copy_lit(Intersection(dot_ink_, kept));
  } else {
    copy(kept);
    for (int y = 0; y < height; ++y) {
      std::uint32_t* row = target + static_cast<std::size_t>(y) * width;
      std::fill(row + (y < kept.Bottom() ? kept.width : 0), row + width, fill_value);
    }
  }
  if (lent_ != nullptr) memory_->Return(lent_);
  lent_ = lent;
  own_pixels_ = std::move(own);
  pixels_ = lent != nullptr ? lent : own_pixels_.get();
  spare_ = spare;
  width_ = width;
  height_ = height;
}

void Canvas::UseMemory(PixelMemory* memory) {
  // The same memory again moves the pixels too: into what it lends now (a
  // compositor's buffers of a new scale at the same size).
  if (memory == nullptr && memory_ == nullptr) return;
  PixelMemory* old = memory_;
  std::uint32_t* old_lent = lent_;
  // Reallocate returns lent memory to memory_: the old memory gets its
  // pixels back here, once they are copied.
  memory_ = memory;
  lent_ = nullptr;
  Reallocate(width_, height_, 0);
  if (old_lent != nullptr) old->Return(old_lent);
}

void Canvas::Relocate(std::uint32_t* pixels) {
  if (lent_ == nullptr || pixels == nullptr) return;
  lent_ = pixels;
  pixels_ = pixels;
}

void Canvas::Resize(int width, int height, ColorValue fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  Reallocate(width, height, ToPixel(fill));
  dirty_.Clear();
  dirty_.Add(Bounds());
  AddInk(Bounds(), ToPixel(fill));
}

void Canvas::SetPixel(int x, int y, ColorValue color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  PutDot(x, y, Value(color));
}

void Canvas::PutDot(int x, int y, std::uint32_t value) {
  std::uint32_t& pixel = At(x, y);
  if (pixel == value) return;
  pixel = value;
  dirty_.Add({x, y, 1, 1});
  if (Lit(value) && !dot_ink_.Contains({x, y, 1, 1})) dot_ink_ = Union(dot_ink_, {x, y, 1, 1});
}

void Canvas::FillAndRecord(const PixelRect& area, std::uint32_t value) {
  if (area.Empty()) return;
  int first_row = -1, last_row = -1, first_column = area.Right(), last_column = -1;
  for (int y = area.y; y < area.Bottom(); ++y) {
    std::uint32_t* row = &At(area.x, y);
    for (int i = 0; i < area.width; ++i) {
      if (row[i] == value) continue;
      row[i] = value;
      if (first_row < 0) first_row = y;
      last_row = y;
      first_column = std::min(first_column, area.x + i);
      last_column = std::max(last_column, area.x + i);
    }
  }
  if (first_row >= 0) dirty_.Add({first_column, first_row, last_column - first_column + 1, last_row - first_row + 1});
}

void Canvas::FillRect(const PixelRect& rect, ColorValue color) {
  const PixelRect area = Intersection(rect, Bounds());
  if (area.Empty()) return;
  const std::uint32_t value = Value(color);
  if (Lit(value)) {
    FillAndRecord(area, value);
    ink_.Add(area);
    return;
  }
  // Black: outside the ink there is nothing to change.
  for (const PixelRect& inked : ink_) FillAndRecord(Intersection(inked, area), value);
  ink_.RemoveInside(area);
  FillAndRecord(Intersection(dot_ink_, area), value);
  if (area.Contains(dot_ink_)) dot_ink_ = {};
}

void Canvas::Circle(double centre_x, double centre_y, double radius, ColorValue color) {
  radius = std::fabs(radius);
  if (radius < 1.0) {
    // CellOf also sends NaN and infinities outside.
    const int x = CellOf(centre_x, width_);
    const int y = CellOf(centre_y, height_);
    if (x < width_ && y < height_) PutDot(x, y, Value(color));
    return;
  }
  if (!std::isfinite(centre_x) || !std::isfinite(centre_y) || !std::isfinite(radius)) return;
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

namespace {

// Whether pixel (x, y) of a w x h box, counted from the box's corner, has its
// centre inside or on the ellipse inscribed in the box. For boxes of up to
// 2^52 pixels a side, which covers every int box, each value here is exact in
// double, so a pixel gets the same answer whichever way the box is drawn.
bool InsideEllipse(double x, double y, double w, double h) {
  const double dx = (x + 0.5 - w / 2.0) / (w / 2.0);
  const double dy = (y + 0.5 - h / 2.0) / (h / 2.0);
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace

const Canvas::EllipseShape& Canvas::SmallShape(int w, int h) {
  EllipseShape& shape = small_shapes_[static_cast<std::size_t>((h - 1) * kSmallShape + (w - 1))];
  if (shape.known) return shape;
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && InsideEllipse(x, y, w, h); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!inside(x, y)) continue;
      shape.inside[y] |= 1u << x;
      if (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)) shape.edge[y] |= 1u << x;
    }
  }
  shape.known = true;
  return shape;
}

void Canvas::Ellipse(long long left, long long top, long long right, long long bottom, ColorValue pen,
                     std::optional<ColorValue> brush) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (right == left || bottom == top) return;
  const long long first_x = std::max<long long>(left, 0), last_x = std::min<long long>(right, width_);
  const long long first_y = std::max<long long>(top, 0), last_y = std::min<long long>(bottom, height_);
  if (first_x >= last_x || first_y >= last_y) return;

  const std::uint32_t pen_value = Value(pen);
  const std::uint32_t brush_value = brush ? Value(*brush) : spare_;
  const PixelRect box{static_cast<int>(first_x), static_cast<int>(first_y), static_cast<int>(last_x - first_x),
                      static_cast<int>(last_y - first_y)};
  bool changed = false;
  auto put = [&](long long x, long long y, bool edge) {
    if (!edge && !brush) return;
    std::uint32_t& pixel = At(static_cast<int>(x), static_cast<int>(y));
    const std::uint32_t value = edge ? pen_value : brush_value;
    changed |= pixel != value;
    pixel = value;
  };

  // Sides and offsets within the box in unsigned 64 bits: right >= left, so
  // the difference is exact even from LLONG_MIN to LLONG_MAX, where the
  // signed subtraction would overflow.
  auto span = [](long long from, long long to) {
    return static_cast<unsigned long long>(to) - static_cast<unsigned long long>(from);
  };
  const unsigned long long w = span(left, right), h = span(top, bottom);
  if (w <= static_cast<unsigned long long>(kSmallShape) && h <= static_cast<unsigned long long>(kSmallShape)) {
    // The discs of a frame are all small boxes: their shapes are worked out
    // once and then only copied.
    const EllipseShape& shape = SmallShape(static_cast<int>(w), static_cast<int>(h));
    for (long long y = first_y; y < last_y; ++y) {
      const auto row = static_cast<std::size_t>(y - top);
      for (unsigned bits = shape.inside[row]; bits != 0; bits &= bits - 1) {
        const long long x = left + std::countr_zero(bits);
        if (x >= first_x && x < last_x) put(x, y, (shape.edge[row] >> (x - left) & 1u) != 0);
      }
    }
  } else {
    const double wide = static_cast<double>(w), high = static_cast<double>(h);
    auto inside = [&](long long x, long long y) {
      return x >= left && x < right && y >= top && y < bottom &&
             InsideEllipse(static_cast<double>(span(left, x)), static_cast<double>(span(top, y)), wide, high);
    };
    for (long long y = first_y; y < last_y; ++y) {
      for (long long x = first_x; x < last_x; ++x) {
        if (!inside(x, y)) continue;
        put(x, y, !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1));
      }
    }
  }
  if (changed) dirty_.Add(box);
  AddInk(box, pen_value | brush_value);
}
