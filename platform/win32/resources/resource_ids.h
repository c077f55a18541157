#pragma once

// Resource numbers shared by the generated resource scripts and the window
// code that loads them.
inline constexpr int kProgramIconId = 1;
