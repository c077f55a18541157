#pragma once

// The shift argument of KeyDown: a bit for each modifier held, Shift 1,
// Ctrl 2, Alt 4. Ports read their window system's modifier state and build it
// here, so every port reports the same bits.
constexpr int KeyShift(bool shift, bool ctrl, bool alt) {
  return (shift ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0);
}
