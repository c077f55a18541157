#include "platform/memory/memory_host.h"

MemoryHost::MemoryHost(Form& form, int width, int height, double twips_per_pixel)
    : driver_(form, width, height, twips_per_pixel) {}

void MemoryHost::Start() {
  driver_.Load(now_);
  driver_.Shown(now_);
}

bool MemoryHost::Tick() {
  // The clock jumps straight to the next due tick: pacing is tested on its own.
  if (const auto next = driver_.NextTick()) now_ = *next;
  return driver_.Tick(now_);
}

void MemoryHost::PressKey(int key_code, int shift) { driver_.KeyDown(key_code, shift, now_); }
