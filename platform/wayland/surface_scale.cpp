/*
 * Reduces the compositor's hints to one scale in 120ths, from which device lengths, the way of
 * showing the buffer and twips per pixel all follow.
 */
#include "platform/wayland/surface_scale.h"

#include "platform/kit/units.h"

namespace {
constexpr int kWhole = 120;
}  // namespace

int ChosenScale(const ScaleHints& hints, bool can_view) {
  if (can_view && hints.fractional > 0) return hints.fractional;
  if (hints.preferred_buffer > 0) return hints.preferred_buffer * kWhole;
  if (hints.outputs > 0) return hints.outputs * kWhole;
  return 0;
}

int DeviceLength(int surface_units, int scale) {
  const long long product = static_cast<long long>(surface_units) * scale;
  const long long half = kWhole / 2;
  // Division truncates, so half is added first: 5 units at 180 give 900, then 960 / 120 = 8.
  return static_cast<int>(product >= 0 ? (product + half) / kWhole : -((-product + half) / kWhole));
}

SurfaceView ViewAt(int surface_width, int surface_height, int scale) {
  if (scale % kWhole == 0) return {scale / kWhole, 0, 0};
  return {1, surface_width, surface_height};
}

// At 180, 15 twips become 10.
double TwipsPerDevicePixelAt(int scale) { return TwipsPerPixel(96.0) * kWhole / scale; }
