/*
 * Animates a star field by painting small circles over the window. Activate fills stars_ from the
 * form's random source before setting the timer interval, and each Timer1_Timer call then handles
 * every star in turn, using the positions in stars_ to know which dot to remove.
 */
#include "velorin/frm_velorin.h"

namespace {

// Design-time properties of the window.
const FormProperties kVelorinProperties{
    .caption = " Velorin 1.0",
    .border_style = BorderStyle::FixedToolWindow,
    .max_button = false,
    .min_button = false,
    .window_state = WindowState::Maximized,
    .show_in_taskbar = false,
    .start_up_position = StartUpPosition::CenterScreen,
    .left = 45,
    .top = 390,
    .width = 6315,
    .height = 3960,
    .back_color = 0x00000000,
    .fore_color = 0x00FFFFFF,
    .fill_color = 0x00FFFFFF,
    .fill_style = FillStyle::Transparent,
    .scale_mode = ScaleMode::Twips,
    .auto_redraw = false,
    .icon = true,
};

// A third of a pixel at 96 DPI: each star is a dot of about one pixel.
constexpr float kDotRadius = 5.0f;

}  // namespace

frmVelorin::frmVelorin() : Form(kVelorinProperties, Timer1) {}

void frmVelorin::Activate() {
  stars_.InitStars(Random());
  Timer1.SetInterval(1);
}

void frmVelorin::Timer1_Timer() {
  for (int index = 0; index < StarCount; ++index) {
    // Erasing must come before StepStar, while ScreenX and ScreenY still tell where the old dot
    // was drawn.
    Circle(stars_.ScreenX[index], stars_.ScreenY[index], kDotRadius, BackColor());
    const ColorValue color = stars_.StepStar(index, Width(), Height());
    Circle(stars_.ScreenX[index], stars_.ScreenY[index], kDotRadius, color);
  }
}
