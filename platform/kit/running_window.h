#pragma once

#include "common/random.h"
#include "platform/form/form_window.h"
#include "platform/form/gdi.h"
#include "platform/kit/canvas.h"

// The frame a window manager puts round the drawing area, in pixels.
struct WindowFrame {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The state the kit keeps for one running window, which the form reaches
// through FormWindow: its drawing area's pixels and device context, units
// and frame, the random sequence, and the requests its handlers made.
struct RunningWindow final : FormWindow {
  RunningWindow(int width, int height, ColorValue back_color, double twips_per_pixel_,
                PixelMemory* memory = nullptr)
      : canvas(width, height, back_color, memory), twips_per_pixel(twips_per_pixel_) {
    dc.window = this;
  }

  int DrawingWidth() const override { return canvas.Width(); }
  int DrawingHeight() const override { return canvas.Height(); }
  int FrameWidth() const override { return frame.left + frame.right; }
  int FrameHeight() const override { return frame.top + frame.bottom; }
  double TwipsPerPixel() const override { return twips_per_pixel; }
  gdi::DeviceContext& DeviceContext() override { return dc; }
  RandomSource& Random() override { return random; }
  void Circle(double centre_x, double centre_y, double radius, ColorValue color) override {
    canvas.Circle(centre_x, centre_y, radius, color);
  }
  void FillRect(int x, int y, int width, int height, ColorValue color) override {
    canvas.FillRect({x, y, width, height}, color);
  }
  void Ellipse(long long left, long long top, long long right, long long bottom, ColorValue pen,
               std::optional<ColorValue> brush) override {
    canvas.Ellipse(left, top, right, bottom, pen, brush);
  }
  // Makes this the window `form` draws on; Detach leaves it with none.
  void AttachTo(Form& form) { Attach(form, this); }
  static void Detach(Form& form) { Attach(form, nullptr); }
  void RequestRefresh() override { refresh_requested = true; }
  void RequestUnload() override { unload_requested = true; }

  Canvas canvas;
  gdi::DeviceContext dc;  // draws into `canvas`
  double twips_per_pixel;
  WindowFrame frame;
  RandomSequence random;
  bool refresh_requested = false;
  bool unload_requested = false;
};
