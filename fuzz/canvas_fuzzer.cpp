// The canvas primitives and the drawing calls on top of them, fed arbitrary
// sizes, coordinates far outside, non-finite reals and unknown raster
// operations. After every operation the canvas must still keep its books:
// every pixel that changed lies in a Dirty() rectangle, every pixel that is
// not black lies in Ink() or DotInk(), and the operation changed only what it
// may (its clipped box, in its own colours).

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "platform/form/gdi.h"
#include "platform/kit/running_window.h"

namespace {

using gdi::BitBlt;
using gdi::BLACKNESS;
using gdi::DeviceContext;
using gdi::Ellipse;

// The checks below look at every pixel after every call; they are left out
// of the fuzzer's coverage tracing, which would make them most of the time
// spent and guides nothing.
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))

// Sides up to 512 keep one input to milliseconds although every check looks
// at every pixel; a shape covering the whole canvas is still drawn in full.
constexpr int kMaxSide = 512;
constexpr int kMaxOperations = 48;

[[noreturn]] void Fail(const char* what, int x = -1, int y = -1) {
  std::fprintf(stderr, "canvas_fuzzer: %s (pixel %d,%d)\n", what, x, y);
  __builtin_trap();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Which pixels of a width x height canvas a set of rectangles covers, from a
// two-dimensional difference array: linear in the pixels whatever the
// rectangles are.
class Coverage {
 public:
  NO_COVERAGE Coverage(int width, int height)
      : width_(width), height_(height), counts_(static_cast<std::size_t>(width + 1) * (height + 1), 0) {}

  NO_COVERAGE void Add(const PixelRect& rect) {
    const PixelRect r = Intersection(rect, {0, 0, width_, height_});
    if (r.Empty()) return;
    ++At(r.x, r.y);
    --At(r.Right(), r.y);
    --At(r.x, r.Bottom());
    ++At(r.Right(), r.Bottom());
  }
  NO_COVERAGE void Add(const DirtyRegion& region) {
    for (const PixelRect& rect : region) Add(rect);
  }
  // After the last Add.
  NO_COVERAGE void Finish() {
    const std::size_t stride = static_cast<std::size_t>(width_) + 1;
    for (int y = 0; y <= height_; ++y) {
      int* row = counts_.data() + y * stride;
      for (int x = 1; x <= width_; ++x) row[x] += row[x - 1];
      if (y == 0) continue;
      const int* above = row - stride;
      for (int x = 0; x <= width_; ++x) row[x] += above[x];
    }
  }
  NO_COVERAGE bool Covered(int x, int y) const { return counts_[Index(x, y)] > 0; }

 private:
  NO_COVERAGE std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * (width_ + 1) + x; }
  NO_COVERAGE int& At(int x, int y) { return counts_[Index(x, y)]; }

  int width_, height_;
  std::vector<int> counts_;
};

struct Snapshot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  NO_COVERAGE explicit Snapshot(const Canvas& canvas) : width(canvas.Width()), height(canvas.Height()) {
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), canvas.Row(y), canvas.Row(y) + width);
  }
  NO_COVERAGE std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

NO_COVERAGE bool Inside(long long x, long long y, long long left, long long top, long long right, long long bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

// What an operation may have done to a pixel that changed.
struct Allowed {
  // Changed pixels lie in [left, right) x [top, bottom) (the canvas when unset).
  long long left = LLONG_MIN, top = LLONG_MIN, right = LLONG_MAX, bottom = LLONG_MAX;
  // ... and take one of these values.
  std::optional<std::uint32_t> value, other_value;
  bool nothing = false;    // no pixel may change
  int at_most = INT_MAX;   // changed pixels
  // Every pixel of this rectangle (clipped) must hold `value` afterwards.
  std::optional<PixelRect> filled;
};

// The canvas's two books as coverage maps: what it says changed, and what it
// says may not be black.
NO_COVERAGE Coverage DirtyCoverage(const Canvas& canvas) {
  Coverage dirty(canvas.Width(), canvas.Height());
  dirty.Add(canvas.Dirty());
  dirty.Finish();
  return dirty;
}
NO_COVERAGE Coverage InkCoverage(const Canvas& canvas) {
  Coverage ink(canvas.Width(), canvas.Height());
  ink.Add(canvas.Ink());
  ink.Add(canvas.DotInk());
  ink.Finish();
  return ink;
}

// The books and the operation's own promise, against the canvas before it.
NO_COVERAGE void CheckAfter(const Canvas& canvas, const Snapshot& before, const Allowed& allowed) {
  const int width = canvas.Width(), height = canvas.Height();
  Check(width == before.width && height == before.height, "a drawing call changed the size");

  const Coverage dirty = DirtyCoverage(canvas);
  const Coverage ink = InkCoverage(canvas);

  int changed = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = canvas.Row(y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t now = row[x];
      if (now != 0 && !ink.Covered(x, y)) Fail("a pixel that is not black lies outside the ink", x, y);
      if (allowed.filled && Inside(x, y, allowed.filled->x, allowed.filled->y, allowed.filled->Right(),
                                   allowed.filled->Bottom())) {
        if (now != *allowed.value) Fail("a filled pixel does not hold the fill", x, y);
      }
      if (now == before.At(x, y)) continue;
      ++changed;
      if (!dirty.Covered(x, y)) Fail("a changed pixel lies outside the dirty rectangles", x, y);
      if (allowed.nothing) Fail("a pixel changed where nothing may", x, y);
      if (!Inside(x, y, allowed.left, allowed.top, allowed.right, allowed.bottom))
        Fail("a pixel changed outside the shape's box", x, y);
      if (allowed.value && now != *allowed.value && !(allowed.other_value && now == *allowed.other_value))
        Fail("a changed pixel has a colour the call did not draw with", x, y);
    }
  }
  if (changed > allowed.at_most) Fail("more pixels changed than the call may change");
}

// After a resize (or at the start): the whole canvas counts as changed, the
// books cover every pixel, the shared part is kept and the rest is `fill`.
NO_COVERAGE void CheckResized(const Canvas& canvas, const Snapshot& before, std::uint32_t fill) {
  const int width = canvas.Width(), height = canvas.Height();
  const Coverage dirty = DirtyCoverage(canvas);
  const Coverage ink = InkCoverage(canvas);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t now = canvas.Row(y)[x];
      if (!dirty.Covered(x, y)) Fail("after a resize a pixel lies outside the dirty rectangles", x, y);
      if (now != 0 && !ink.Covered(x, y)) Fail("after a resize a pixel that is not black lies outside the ink", x, y);
      const bool shared = x < before.width && y < before.height;
      if (now != (shared ? before.At(x, y) : fill)) Fail("a resize lost a shared pixel or filled wrongly", x, y);
    }
  }
}

class Input {
 public:
  explicit Input(FuzzedDataProvider& data, int width, int height) : data_(data), width_(width), height_(height) {}

  // Mostly near the canvas, sometimes at the ends of int, sometimes anything.
  int AnyInt() {
    switch (data_.ConsumeIntegralInRange(0, 7)) {
      case 0: return data_.PickValueInArray({INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 0, -1, 1});
      case 1: return data_.ConsumeIntegral<int>();
      case 2: return data_.ConsumeIntegralInRange(-100000, 100000);
      case 3: return data_.ConsumeIntegralInRange(-2, 20);
      default: return data_.ConsumeIntegralInRange(-8, std::max(width_, height_) + 8);
    }
  }
  long long AnyLong() {
    switch (data_.ConsumeIntegralInRange(0, 3)) {
      case 0: return data_.PickValueInArray({LLONG_MIN, LLONG_MIN + 1, LLONG_MAX, LLONG_MAX - 1, -1LL,
                                             static_cast<long long>(INT_MIN) - 1, static_cast<long long>(INT_MAX) + 1});
      case 1: return data_.ConsumeIntegral<long long>();
      default: return AnyInt();
    }
  }
  double AnyReal() {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    switch (data_.ConsumeIntegralInRange(0, 4)) {
      case 0: return data_.PickValueInArray({std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e300, -1e300,
                                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                             std::numeric_limits<double>::denorm_min(), -0.0, 0.5, 1.0, 1e15,
                                             static_cast<double>(INT_MAX), static_cast<double>(INT_MIN)});
      case 1: return data_.ConsumeFloatingPoint<double>();
      case 2: return data_.ConsumeFloatingPointInRange(-16.0, std::max(width_, height_) + 16.0);
      case 3: return data_.ConsumeFloatingPointInRange(0.0, 3.0);
      default: return static_cast<double>(AnyInt()) + data_.ConsumeProbability<double>();
    }
  }
  ColorValue AnyColor() {
    switch (data_.ConsumeIntegralInRange(0, 3)) {
      case 0: return 0;
      case 1: return 0xFFFFFF;
      default: return data_.ConsumeIntegral<ColorValue>();
    }
  }
  int Side() {
    switch (data_.ConsumeIntegralInRange(0, 7)) {
      case 0: return data_.PickValueInArray({0, 1, 2, kMaxSide});
      case 1: return data_.ConsumeIntegralInRange(0, kMaxSide);
      default: return data_.ConsumeIntegralInRange(0, 40);
    }
  }
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  FuzzedDataProvider& data_;
  int width_, height_;
};

void Normalise(long long& left, long long& top, long long& right, long long& bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
}

// Whether pixel (x, y) of a w x h box, counted from its corner, has its
// centre inside or on the inscribed ellipse, in integers: with a = 2x + 1 - w
// and b = 2y + 1 - h that is a^2 h^2 + b^2 w^2 <= w^2 h^2, exact in 128 bits
// for sides below 2^24.
constexpr unsigned long long kExactSide = 1ULL << 24;

NO_COVERAGE bool ExactlyInside(long long x, long long y, long long w, long long h) {
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  const __int128 a = 2 * x + 1 - w, b = 2 * y + 1 - h;
  return a * a * h * h + b * b * w * w <= static_cast<__int128>(w) * w * h * h;
}

// After Ellipse(left, top, right, bottom, pen, brush): only the box changed,
// in the call's colours, and for a box that is not huge exactly the pixels the
// rule gives: those inside with a neighbour outside in `pen`, the others
// inside in `brush` (or as they were), the rest as they were.
NO_COVERAGE void CheckEllipse(const Canvas& canvas, const Snapshot& before, long long left, long long top, long long right,
                  long long bottom, ColorValue pen, std::optional<ColorValue> brush) {
  Normalise(left, top, right, bottom);
  Allowed allowed;
  allowed.left = left;
  allowed.top = top;
  allowed.right = right;
  allowed.bottom = bottom;
  allowed.value = Canvas::ToPixel(pen);
  if (brush) allowed.other_value = Canvas::ToPixel(*brush);
  CheckAfter(canvas, before, allowed);

  const unsigned long long w = static_cast<unsigned long long>(right) - static_cast<unsigned long long>(left);
  const unsigned long long h = static_cast<unsigned long long>(bottom) - static_cast<unsigned long long>(top);
  if (w >= kExactSide || h >= kExactSide) return;
  const long long first_x = std::max(left, 0LL), last_x = std::min<long long>(right, canvas.Width());
  const long long first_y = std::max(top, 0LL), last_y = std::min<long long>(bottom, canvas.Height());
  const auto wide = static_cast<long long>(w), high = static_cast<long long>(h);
  for (long long y = first_y; y < last_y; ++y) {
    for (long long x = first_x; x < last_x; ++x) {
      const long long bx = x - left, by = y - top;
      const std::uint32_t old = before.At(static_cast<int>(x), static_cast<int>(y));
      std::uint32_t expected = old;
      if (ExactlyInside(bx, by, wide, high)) {
        const bool edge = !ExactlyInside(bx - 1, by, wide, high) || !ExactlyInside(bx + 1, by, wide, high) ||
                          !ExactlyInside(bx, by - 1, wide, high) || !ExactlyInside(bx, by + 1, wide, high);
        if (edge) {
          expected = Canvas::ToPixel(pen);
        } else if (brush) {
          expected = Canvas::ToPixel(*brush);
        }
      }
      if (canvas.Row(static_cast<int>(y))[x] != expected)
        Fail("an ellipse pixel differs from the rule", static_cast<int>(x), static_cast<int>(y));
    }
  }
}

NO_COVERAGE void CheckSame(const Canvas& canvas, const Canvas& other, const char* what) {
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.Row(y)[x] != other.Row(y)[x]) Fail(what, x, y);
}

void DrawEllipse(Canvas& canvas, long long left, long long top, long long right, long long bottom, ColorValue pen,
                 std::optional<ColorValue> brush) {
  const Snapshot before(canvas);
  canvas.Ellipse(left, top, right, bottom, pen, brush);
  CheckEllipse(canvas, before, left, top, right, bottom, pen, brush);
}

// After Circle(x, y, radius) with finite values and radius >= 1: a pixel
// whose centre lies clearly within half a pixel of the circle holds the
// colour, and one that changed lies within half a pixel (up to rounding).
NO_COVERAGE void CheckCircle(const Canvas& canvas, const Snapshot& before, double x, double y, double radius,
                 std::uint32_t value) {
  const long double r = std::fabs(static_cast<long double>(radius));
  const long double tolerance = 1e-9L * (1.0L + r + std::fabs(static_cast<long double>(x)) +
                                         std::fabs(static_cast<long double>(y)));
  if (tolerance >= 0.25L) return;  // nothing is clear at such magnitudes
  for (int py = 0; py < canvas.Height(); ++py) {
    const long double dy = py + 0.5L - y;
    if (std::fabs(dy) > r + 1.0L) continue;
    for (int px = 0; px < canvas.Width(); ++px) {
      const long double dx = px + 0.5L - x;
      if (std::fabs(dx) > r + 1.0L) continue;
      const long double off = std::fabs(std::sqrt(dx * dx + dy * dy) - r);
      const std::uint32_t now = canvas.Row(py)[px];
      if (off < 0.5L - tolerance && now != value) Fail("a pixel on the circle was not drawn", px, py);
      if (now != before.At(px, py) && off > 0.5L + tolerance) Fail("a pixel off the circle changed", px, py);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  // Mostly small canvases, which check fast; any size up to the limit too.
  const bool large = data.ConsumeIntegralInRange(0, 7) == 0;
  const int width = data.ConsumeIntegralInRange(1, large ? kMaxSide : 40);
  const int height = data.ConsumeIntegralInRange(1, large ? kMaxSide : 40);
  const ColorValue background = data.ConsumeBool() ? 0 : data.ConsumeIntegral<ColorValue>();
  RunningWindow window(width, height, background, 15.0);
  Canvas& canvas = window.canvas;
  Input input(data, width, height);
  {
    Canvas empty(0, 0, 0);
    CheckResized(canvas, Snapshot(empty), Canvas::ToPixel(background));
  }
  canvas.Dirty().Clear();

  for (int operation = 0; operation < kMaxOperations && data.remaining_bytes() > 0; ++operation) {
    const Snapshot before(canvas);
    Allowed allowed;
    switch (data.ConsumeIntegralInRange(0, 9)) {
      case 0: {
        const int x = input.AnyInt(), y = input.AnyInt();
        const ColorValue color = input.AnyColor();
        canvas.SetPixel(x, y, color);
        allowed.left = x;
        allowed.top = y;
        allowed.right = static_cast<long long>(x) + 1;
        allowed.bottom = static_cast<long long>(y) + 1;
        allowed.value = Canvas::ToPixel(color);
        if (Inside(x, y, 0, 0, canvas.Width(), canvas.Height())) allowed.filled = PixelRect{x, y, 1, 1};
        CheckAfter(canvas, before, allowed);
        break;
      }
      case 1: {
        const PixelRect rect{input.AnyInt(), input.AnyInt(), input.AnyInt(), input.AnyInt()};
        const ColorValue color = input.AnyColor();
        canvas.FillRect(rect, color);
        allowed.filled = Intersection(rect, canvas.Bounds());
        allowed.left = allowed.filled->x;
        allowed.top = allowed.filled->y;
        allowed.right = allowed.filled->Right();
        allowed.bottom = allowed.filled->Bottom();
        if (allowed.filled->Empty()) allowed.nothing = true;
        allowed.value = Canvas::ToPixel(color);
        CheckAfter(canvas, before, allowed);
        break;
      }
      case 2: {
        const double x = input.AnyReal(), y = input.AnyReal(), radius = input.AnyReal();
        const ColorValue color = input.AnyColor();
        canvas.Circle(x, y, radius, color);
        allowed.value = Canvas::ToPixel(color);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius)) {
          allowed.nothing = true;
        } else if (std::fabs(radius) < 1.0) {
          // The one pixel containing the centre.
          allowed.at_most = 1;
          if (x >= 0.0 && y >= 0.0 && x < canvas.Width() && y < canvas.Height()) {
            allowed.left = static_cast<long long>(x);
            allowed.top = static_cast<long long>(y);
            allowed.right = allowed.left + 1;
            allowed.bottom = allowed.top + 1;
            allowed.filled = PixelRect{static_cast<int>(allowed.left), static_cast<int>(allowed.top), 1, 1};
          } else {
            allowed.nothing = true;
          }
        } else {
          // Pixel centres within half a pixel of the circle lie in its box
          // grown by half a pixel; the box is clamped to the canvas first.
          const double r = std::fabs(radius);
          auto clamp = [](double v) { return std::clamp(v, -1e9, 1e9); };
          allowed.left = static_cast<long long>(std::floor(clamp(x - r - 1.0)));
          allowed.right = static_cast<long long>(std::ceil(clamp(x + r + 1.0)));
          allowed.top = static_cast<long long>(std::floor(clamp(y - r - 1.0)));
          allowed.bottom = static_cast<long long>(std::ceil(clamp(y + r + 1.0)));
        }
        CheckAfter(canvas, before, allowed);
        if (std::isfinite(x) && std::isfinite(y) && std::fabs(radius) >= 1.0)
          CheckCircle(canvas, before, x, y, radius, Canvas::ToPixel(color));
        break;
      }
      case 3: {
        const long long left = input.AnyLong(), top = input.AnyLong(), right = input.AnyLong(),
                        bottom = input.AnyLong();
        const ColorValue pen = input.AnyColor();
        std::optional<ColorValue> brush;
        if (data.ConsumeBool()) brush = input.AnyColor();
        DrawEllipse(canvas, left, top, right, bottom, pen, brush);
        break;
      }
      case 4: {
        // The same box given the other way round draws the same pixels.
        long long left = input.AnyInt(), top = input.AnyInt(), right = input.AnyInt(), bottom = input.AnyInt();
        const ColorValue pen = input.AnyColor();
        std::optional<ColorValue> brush;
        if (data.ConsumeBool()) brush = input.AnyColor();
        Canvas reversed = canvas;
        DrawEllipse(canvas, left, top, right, bottom, pen, brush);
        reversed.Ellipse(right, bottom, left, top, pen, brush);
        CheckSame(canvas, reversed, "a reversed box draws another ellipse");
        break;
      }
      case 5: {
        DeviceContext dc{&window, input.AnyColor(), input.AnyColor(), data.ConsumeBool()};
        const int left = input.AnyInt(), top = input.AnyInt(), right = input.AnyInt(), bottom = input.AnyInt();
        Check(Ellipse(&dc, left, top, right, bottom) != 0, "Ellipse refused a device context with a canvas");
        std::optional<ColorValue> brush;
        if (!dc.hollow_brush) brush = dc.brush;
        CheckEllipse(canvas, before, left, top, right, bottom, dc.pen, brush);
        break;
      }
      case 6: {
        DeviceContext dc{&window, 0, 0, true};
        const int x = input.AnyInt(), y = input.AnyInt(), w = input.AnyInt(), h = input.AnyInt();
        std::uint32_t operation_code = data.ConsumeIntegral<std::uint32_t>();
        if (data.ConsumeBool()) operation_code = BLACKNESS;
        const int done = BitBlt(&dc, x, y, w, h, nullptr, input.AnyInt(), input.AnyInt(), operation_code);
        const bool known = operation_code == BLACKNESS;
        Check((done != 0) == known, "BitBlt answered wrongly for its raster operation");
        if (known) {
          allowed.filled = Intersection({x, y, w, h}, canvas.Bounds());
          allowed.left = allowed.filled->x;
          allowed.top = allowed.filled->y;
          allowed.right = allowed.filled->Right();
          allowed.bottom = allowed.filled->Bottom();
          allowed.value = 0u;
          if (allowed.filled->Empty()) allowed.nothing = true;
        } else {
          allowed.nothing = true;
        }
        CheckAfter(canvas, before, allowed);
        break;
      }
      case 7: {
        const int new_width = input.Side(), new_height = input.Side();
        const ColorValue fill = input.AnyColor();
        canvas.Resize(new_width, new_height, fill);
        Check(canvas.Width() == new_width && canvas.Height() == new_height, "Resize gave another size");
        CheckResized(canvas, before, Canvas::ToPixel(fill));
        input.SetSize(new_width, new_height);
        break;
      }
      case 8: {
        // A backend showed the changes.
        canvas.Dirty().Clear();
        allowed.nothing = true;
        CheckAfter(canvas, before, allowed);
        break;
      }
      default: {
        // A resize to a negative size is an empty canvas.
        const int new_width = data.ConsumeBool() ? INT_MIN : -1;
        canvas.Resize(new_width, input.Side(), input.AnyColor());
        Check(canvas.Width() == 0 && canvas.Bounds().Empty(), "a negative width is not an empty canvas");
        input.SetSize(0, canvas.Height());
        break;
      }
    }
    // Mostly the changes are shown after each call, as a backend does every
    // frame; sometimes they pile up.
    if (!data.ConsumeBool()) canvas.Dirty().Clear();
  }
  return 0;
}
