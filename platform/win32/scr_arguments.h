#pragma once

#include <cstdint>
#include <string>

// The command line Windows gives a screen saver (.scr): `/s` runs it full
// screen, `/p HWND` shows it in the preview window HWND, `/c` or `/c:HWND`
// asks for its settings (owned by HWND), and so does no argument (Explorer's
// "Configure") or anything else. Letters in either case, `/` or `-`, and a
// `:` or a space before the window's decimal number. Plain C++, so it is
// tested on any system.
struct ScrCommand {
  enum class Mode { Run, Preview, Configure };
  Mode mode = Mode::Configure;
  std::uintptr_t window = 0;  // the preview's parent, or the settings' owner (0: none)
  // What `/p` or `/c` was given where a window's number belongs, when it is
  // none (a preview without its window is the settings, which say so).
  std::string bad_window;
};

ScrCommand ParseScrArguments(int argc, const char* const* argv);
