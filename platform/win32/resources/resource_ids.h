#pragma once

// Resource numbers shared by the generated resource scripts and the window
// code that loads them.
inline constexpr int kProgramIconId = 1;
// A screen saver's name in its string table, which the Screen Saver Settings
// list shows.
inline constexpr int kSaverNameStringId = 1;
