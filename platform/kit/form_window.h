#pragma once

#include "common/random.h"
#include "platform/kit/canvas.h"
#include "platform/form/gdi.h"

// The frame a window manager puts round the drawing area, in pixels.
struct WindowFrame {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// What the platform keeps for one open window: its drawing area's pixels,
// units and frame, and the requests its handlers made.
struct FormWindow {
  FormWindow(int width, int height, ColorValue back_color, double twips_per_pixel_)
      : canvas(width, height, back_color), twips_per_pixel(twips_per_pixel_) {
    dc.canvas = &canvas;
  }
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  Canvas canvas;
  DeviceContext dc;  // draws into `canvas`
  double twips_per_pixel;
  WindowFrame frame;
  RandomSequence random;
  bool refresh_requested = false;
  bool unload_requested = false;
};
