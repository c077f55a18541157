#pragma once

#include <cstdint>

#include "common/color.h"
#include "common/random.h"
#include "platform/form/form_properties.h"
#include "platform/form/form_window.h"
#include "platform/form/gdi.h"
#include "platform/form/timer_control.h"

// A window of a program, written once against this class and run unchanged
// by every backend. A program derives its form from it, hands over its
// property table and its timer control, and overrides the events it handles.
// Properties and methods are named as the programs' windows use them: Width
// and Height are twips, ScaleWidth, ScaleHeight and the drawing methods use
// the scale mode of the property table.
class Form {
 public:
  Form(const FormProperties& properties, TimerControl& timer);
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Events. Load runs before the window is first shown, Activate once when
  // it is, Timer on every tick of the timer control, KeyDown on every key
  // pressed while the window has the focus (a key already held when the
  // focus came counts once released), with the key's classic virtual-key
  // code ('A' 65, F1 112, ...) and the shift bits (Shift 1, Ctrl 2, Alt 4).
  virtual void Load() {}
  virtual void Activate() {}
  virtual void Timer() {}
  virtual void KeyDown(int /*key_code*/, int /*shift*/) {}

  const FormProperties& Properties() const { return properties_; }
  TimerControl& FormTimer() { return timer_; }

  ColorValue BackColor() const { return back_color_; }
  ColorValue ForeColor() const { return fore_color_; }
  // The pen and the brush of hDC take a new colour at once.
  void SetForeColor(ColorValue color);
  ColorValue FillColor() const { return fill_color_; }
  void SetFillColor(ColorValue color);

  // Outer size in twips: the drawing area plus the frame and title bar the
  // window manager adds.
  float Width() const;
  float Height() const;
  // The drawing area's size in scale units.
  float ScaleWidth() const;
  float ScaleHeight() const;

  // Outline of a circle in `color`, centre and radius in scale units,
  // clipped to the drawing area; ForeColor is left as it is.
  void Circle(float x, float y, float radius, ColorValue color);

  // The device context of the drawing area (with a persistent image, of the
  // image), valid until the running handler returns.
  gdi::HDC hDC();

  // Shows what has been drawn now rather than when the handler returns.
  void Refresh();
  // Closes the window once the running handler returns.
  void Unload();

  // The runtime's pseudo-random sequence.
  RandomSource& Random();

 private:
  // The window running the form attaches itself for as long as it exists.
  friend class FormWindow;

  double ToPixels(float scale_units) const;

  const FormProperties& properties_;
  TimerControl& timer_;
  ColorValue back_color_;
  ColorValue fore_color_;
  ColorValue fill_color_;
  FormWindow* window_ = nullptr;  // set through FormWindow::Attach while the window exists
};
