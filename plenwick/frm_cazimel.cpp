#include "plenwick/frm_cazimel.h"

#include "common/rounding.h"
#include "platform/form/system_colors.h"

namespace {

// The drawing calls, by the names the window calls them.
using gdi::BitBlt;
using gdi::BLACKNESS;
using gdi::Ellipse;
using gdi::HDC;

// Design-time properties of the window; the fill and foreground colours are
// replaced before each disc is drawn, and the background colour is the
// platform's own until the first frame covers it.
const FormProperties kCazimelProperties{
    .caption = "Cazimel",
    .border_style = BorderStyle::BSNone,
    .window_state = WindowState::Maximized,
    .show_in_taskbar = false,
    .start_up_position = StartUpPosition::WindowsDefault,
    .left = 0,
    .top = 0,
    .width = 5775,
    .height = 4260,
    .back_color = std::nullopt,
    .fore_color = kSystemHighlightText,
    .fill_color = 0x00FFFFFF,
    .fill_style = FillStyle::Solid,
    .scale_mode = ScaleMode::Pixels,
    .auto_redraw = true,
    .icon = true,
};

}  // namespace

frmCazimel::frmCazimel() : Form(kCazimelProperties, TimerCazimel) {}

void frmCazimel::Load() { particles_.InitParticles(Random(), ScaleWidth(), ScaleHeight()); }

void frmCazimel::KeyDown(int /*key_code*/, int /*shift*/) { Unload(); }

void frmCazimel::TimerCazimel_Timer() {
  const HDC image = hDC();
  const float width = ScaleWidth();
  const float height = ScaleHeight();
  BitBlt(image, 0, 0, RoundHalfEven(width), RoundHalfEven(height), nullptr, 0, 0, BLACKNESS);

  const int upper = static_cast<int>(particles_.Particles.size()) - 1;
  for (int index = 0; index <= upper; ++index) {
    particles_.StepParticle(index, ScaleWidth(), ScaleHeight(), Random());
    const Particle& particle = particles_.Particles[index];
    SetFillColor(particle.Color);
    SetForeColor(particle.Color);
    Ellipse(hDC(), particle.X, particle.Y, particle.X + particle.Size, particle.Y + particle.Size);
  }
  Refresh();
}
