#pragma once

#include <optional>

#include "common/color.h"
#include "common/random.h"

class Form;
namespace gdi {
struct DeviceContext;
}

// What a running form reaches its window through: the drawing area's size
// and units, the frame round it, drawing on it, and the requests a handler
// makes. The platform implements it for every window it runs; the form sees
// nothing else of the platform. Sizes and coordinates are device pixels.
class FormWindow {
 public:
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  virtual int DrawingWidth() const = 0;
  virtual int DrawingHeight() const = 0;
  // What the frame and title bar add to the drawing area's width and height.
  virtual int FrameWidth() const = 0;
  virtual int FrameHeight() const = 0;
  virtual double TwipsPerPixel() const = 0;

  // The device context of the drawing area, with the pen and brush last set.
  virtual gdi::DeviceContext& DeviceContext() = 0;
  virtual RandomSource& Random() = 0;

  // The drawing primitives, clipped to the drawing area (their contracts are
  // the canvas's: see Canvas in the platform's kit).
  virtual void Circle(double centre_x, double centre_y, double radius, ColorValue color) = 0;
  virtual void FillRect(int x, int y, int width, int height, ColorValue color) = 0;
  virtual void Ellipse(long long left, long long top, long long right, long long bottom, ColorValue pen,
                       std::optional<ColorValue> brush) = 0;

  // Show the drawing now; close the window once the running handler returns.
  virtual void RequestRefresh() = 0;
  virtual void RequestUnload() = 0;

 protected:
  FormWindow() = default;
  ~FormWindow() = default;
  // The window that runs `form` reaches it through this from now on (null:
  // the window is gone).
  static void Attach(Form& form, FormWindow* window);
};
