#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/scr_arguments.h"

// What a screen saver tells its user in a message box, where a Windows
// program answers a user who sees no console: the note of its settings, and
// why it cannot show a preview. Plain C++, so it is tested on any system.
struct ScrMessage {
  std::string text;
  bool error = false;  // shown with the error icon, else the information one
};

// The settings (`/c`, no argument, anything else): there is nothing to set,
// and what was wrong with a window given, when it is no window's number or,
// `owner_exists` false, names no window.
ScrMessage SettingsNote(std::string_view saver, const ScrCommand& command, bool owner_exists);

// `/p WINDOW` where WINDOW is no window.
ScrMessage PreviewFailure(std::string_view saver, std::uintptr_t window);
