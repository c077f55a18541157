#include "platform/kit/pixel_rect.h"

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
  if (a.Empty() || b.Empty()) return {};
  // In 64 bits: a rectangle far out (x near the int limit) must not overflow.
  const long long left = std::max<long long>(a.x, b.x);
  const long long top = std::max<long long>(a.y, b.y);
  const long long right =
      std::min<long long>(static_cast<long long>(a.x) + a.width, static_cast<long long>(b.x) + b.width);
  const long long bottom =
      std::min<long long>(static_cast<long long>(a.y) + a.height, static_cast<long long>(b.y) + b.height);
  if (right <= left || bottom <= top) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}
