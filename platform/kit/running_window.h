#pragma once

#include "common/random.h"
#include "platform/form/gdi.h"
#include "platform/kit/canvas.h"

// The frame a window manager puts round the drawing area, in pixels.
struct WindowFrame {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The state the kit keeps for one running window, which the Form's methods
// work on: its drawing area's pixels and device context, units and frame,
// the random sequence, and the requests its handlers made.
struct RunningWindow {
  RunningWindow(int width, int height, ColorValue back_color, double twips_per_pixel_)
      : canvas(width, height, back_color), twips_per_pixel(twips_per_pixel_) {
    dc.canvas = &canvas;
  }
  RunningWindow(const RunningWindow&) = delete;
  RunningWindow& operator=(const RunningWindow&) = delete;

  Canvas canvas;
  gdi::DeviceContext dc;  // draws into `canvas`
  double twips_per_pixel;
  WindowFrame frame;
  RandomSequence random;
  bool refresh_requested = false;
  bool unload_requested = false;
};
