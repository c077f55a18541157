#pragma once

#include "platform/form/form.h"
#include "velorin/star_field.h"

// Velorin's window: a maximized tool window on black in which every tick
// erases each star's last dot, moves the star and draws it again.
class frmVelorin final : public Form {
 public:
  frmVelorin();

  // Fills the star set and starts the ticks.
  void Activate() override;
  void Timer() override { Timer1_Timer(); }

  const StarField& Stars() const { return stars_; }

 private:
  void Timer1_Timer();

  TimerControl Timer1{0};
  StarField stars_;
};
