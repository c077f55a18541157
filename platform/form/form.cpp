#include "platform/form/form.h"

#include "platform/kit/running_window.h"
#include "platform/form/system_colors.h"

Form::Form(const FormProperties& properties, TimerControl& timer)
    : properties_(properties),
      timer_(timer),
      back_color_(properties.back_color.value_or(ResolveColor(kSystemButtonFace))),
      fore_color_(properties.fore_color),
      fill_color_(properties.fill_color) {}

float Form::Width() const {
  const WindowFrame& frame = window_->frame;
  return static_cast<float>((window_->canvas.Width() + frame.left + frame.right) * window_->twips_per_pixel);
}

float Form::Height() const {
  const WindowFrame& frame = window_->frame;
  return static_cast<float>((window_->canvas.Height() + frame.top + frame.bottom) * window_->twips_per_pixel);
}

float Form::ScaleWidth() const {
  const double width = window_->canvas.Width();
  return static_cast<float>(properties_.scale_mode == ScaleMode::Twips ? width * window_->twips_per_pixel : width);
}

float Form::ScaleHeight() const {
  const double height = window_->canvas.Height();
  return static_cast<float>(properties_.scale_mode == ScaleMode::Twips ? height * window_->twips_per_pixel : height);
}

double Form::ToPixels(float scale_units) const {
  return properties_.scale_mode == ScaleMode::Twips ? scale_units / window_->twips_per_pixel : scale_units;
}

void Form::Circle(float x, float y, float radius, ColorValue color) {
  window_->canvas.Circle(ToPixels(x), ToPixels(y), ToPixels(radius), ResolveColor(color));
}

void Form::SetForeColor(ColorValue color) {
  fore_color_ = color;
  if (window_ != nullptr) window_->dc.pen = ResolveColor(color);
}

void Form::SetFillColor(ColorValue color) {
  fill_color_ = color;
  if (window_ != nullptr) window_->dc.brush = ResolveColor(color);
}

gdi::HDC Form::hDC() { return &window_->dc; }

void Form::Refresh() { window_->refresh_requested = true; }

void Form::Unload() { window_->unload_requested = true; }

RandomSource& Form::Random() { return window_->random; }
