#pragma once

#include "platform/form/form.h"
#include "plenwick/particle_set.h"

// Plenwick's window: borderless and covering the screen. Every tick clears
// its off-screen image to black, moves and draws each disc into it and shows
// the image at once; any key ends the program.
class frmCazimel final : public Form {
 public:
  frmCazimel();

  // Fills the particle set from the drawing area's size at load.
  void Load() override;
  void Timer() override { TimerCazimel_Timer(); }
  // Whatever the key and the shift state.
  void KeyDown(int key_code, int shift) override;

  const ParticleSet& Set() const { return particles_; }

 private:
  void TimerCazimel_Timer();

  TimerControl TimerCazimel{1};
  ParticleSet particles_;
};
