#include "platform/memory/memory_host.h"

MemoryHost::MemoryHost(Form& form, int width, int height, double twips_per_pixel) {
  runner_.AddWindow(form, width, height, twips_per_pixel);
}

void MemoryHost::Start() {
  if (runner_.Start()) runner_.FocusGained(0, {});
}

bool MemoryHost::Tick() {
  // The clock jumps straight to the next due tick: pacing is tested on its own.
  const auto next = Driver().NextTick();
  if (!next || Unloaded()) return false;
  Wait(*next);
  return runner_.TickDue();
}

void MemoryHost::PressKey(int key_code, int shift) { runner_.KeyDown(0, key_code, shift); }
