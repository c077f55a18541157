/*
 * Converts between a form's scale units, twips and the pixels of its attached window, and passes
 * drawing, refresh and unload requests on to that window. Pen and fill colours are stored as given
 * and resolved on their way to the device context. Apart from the two colour setters, whatever
 * uses window_ needs Attach to have run first.
 */
#include "platform/form/form.h"

#include "platform/form/system_colors.h"

// Both references are kept, not copied, so the table and the timer must outlive the form.
Form::Form(const FormProperties& properties, TimerControl& timer)
    : properties_(properties),
      timer_(timer),
      back_color_(properties.back_color.value_or(ResolveColor(kSystemButtonFace))),
      fore_color_(properties.fore_color),
      fill_color_(properties.fill_color) {}

float Form::Width() const {
  return static_cast<float>((window_->DrawingWidth() + window_->FrameWidth()) * window_->TwipsPerPixel());
}

float Form::Height() const {
  return static_cast<float>((window_->DrawingHeight() + window_->FrameHeight()) * window_->TwipsPerPixel());
}

// At 15 twips per pixel, 200 pixels give 3000 in Twips mode and 200 otherwise.
float Form::ScaleWidth() const {
  const double width = window_->DrawingWidth();
  return static_cast<float>(properties_.scale_mode == ScaleMode::Twips ? width * window_->TwipsPerPixel() : width);
}

float Form::ScaleHeight() const {
  const double height = window_->DrawingHeight();
  return static_cast<float>(properties_.scale_mode == ScaleMode::Twips ? height * window_->TwipsPerPixel() : height);
}

// Fractions survive: at 15 twips per pixel, 100 twips become about 6.67 pixels.
double Form::ToPixels(float scale_units) const {
  return properties_.scale_mode == ScaleMode::Twips ? scale_units / window_->TwipsPerPixel() : scale_units;
}

void Form::Circle(float x, float y, float radius, ColorValue color) {
  window_->Circle(ToPixels(x), ToPixels(y), ToPixels(radius), ResolveColor(color));
}

// With no window attached, only the stored value changes.
void Form::SetForeColor(ColorValue color) {
  fore_color_ = color;
  if (window_ != nullptr) window_->DeviceContext().pen = ResolveColor(color);
}

void Form::SetFillColor(ColorValue color) {
  fill_color_ = color;
  if (window_ != nullptr) window_->DeviceContext().brush = ResolveColor(color);
}

gdi::HDC Form::hDC() { return &window_->DeviceContext(); }

void Form::Refresh() { window_->RequestRefresh(); }

void Form::Unload() { window_->RequestUnload(); }

RandomSource& Form::Random() { return window_->Random(); }

// A null window detaches the form.
void FormWindow::Attach(Form& form, FormWindow* window) { form.window_ = window; }
