#pragma once

// The scale a surface is drawn at, and what that makes of its sizes. Scales
// are counted in 120ths, as wp_fractional_scale_v1 sends them: 120 is 1,
// 180 is 1.5.

// What the compositor has said of the surface, best first; 0 where it has
// said nothing.
struct ScaleHints {
  int fractional = 0;       // wp_fractional_scale_v1.preferred_scale, in 120ths
  int preferred_buffer = 0; // wl_surface.preferred_buffer_scale (wl_compositor 6)
  int outputs = 0;          // the largest wl_output.scale of the outputs entered
};

// The scale to draw at, in 120ths: the fractional one where the surface can
// be shown through a viewport (`can_view`) and the compositor sent one, else
// the buffer scale the compositor prefers, else the outputs' scale; 0 while
// none of them is known.
int ChosenScale(const ScaleHints& hints, bool can_view);

// A length in surface units as device pixels at `scale` (120ths): rounded
// halfway away from zero, as fractional scale asks for toplevels.
int DeviceLength(int surface_units, int scale);

// How a buffer of device pixels is shown at a surface size: with
// wl_surface.set_buffer_scale where the scale is whole, else at buffer scale
// 1 through a viewport whose destination is the surface size.
struct SurfaceView {
  int buffer_scale = 1;
  int view_width = 0;  // the viewport's destination; 0: none set
  int view_height = 0;
  bool operator==(const SurfaceView&) const = default;
};
SurfaceView ViewAt(int surface_width, int surface_height, int scale);

// Twips a device pixel counts at `scale`, a surface unit counting as a pixel
// at 96 DPI (15 twips).
double TwipsPerDevicePixelAt(int scale);
