#include "platform/win32/scr_messages.h"

#include "platform/kit/startup_failure.h"

ScrMessage SettingsNote(std::string_view saver, const ScrCommand& command, bool owner_exists) {
  ScrMessage note;
  note.text = std::string(saver) + " has no settings to change.";
  if (!command.bad_window.empty()) {
    note.text += "\n\n" + Quoted(command.bad_window) + " is not the number of a window.";
  } else if (command.window != 0 && !owner_exists) {
    note.text += "\n\nThere is no window " + std::to_string(command.window) + ".";
  }
  return note;
}

ScrMessage PreviewFailure(std::string_view saver, std::uintptr_t window) {
  return {std::string(saver) + " cannot show its preview: there is no window " + std::to_string(window) + ".", true};
}
