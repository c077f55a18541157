#include "platform/win32/scr_arguments.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/window_id.h"

namespace {

std::optional<std::uintptr_t> WindowNumber(std::string_view text) {
  const auto number = ParseWindowNumber(text, UINTPTR_MAX, WindowNumberBase::Decimal);
  if (!number) return std::nullopt;
  return static_cast<std::uintptr_t>(*number);
}

}  // namespace

ScrCommand ParseScrArguments(int argc, const char* const* argv) {
  ScrCommand command;
  if (argc < 2) return command;
  // The arguments as one text: Windows passes "/p 1234" and "/p:1234" alike,
  // and a caller may quote "/p 1234" as one argument.
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  std::string_view rest = line;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.size() < 2 || (rest[0] != '/' && rest[0] != '-')) return command;
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[1])));
  rest.remove_prefix(2);
  if (!rest.empty() && rest.front() != ':' && rest.front() != ' ') return command;  // "/save" is no /s
  if (!rest.empty()) rest.remove_prefix(1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  const std::optional<std::uintptr_t> window = WindowNumber(rest);
  if ((letter == 'p' || letter == 'c') && !window && !rest.empty()) command.bad_window = rest;
  switch (letter) {
    case 's':
      command.mode = ScrCommand::Mode::Run;
      break;
    case 'p':
      // A preview needs its window; without one it is the settings.
      if (window) {
        command.mode = ScrCommand::Mode::Preview;
        command.window = *window;
      }
      break;
    case 'c':
      if (window) command.window = *window;
      break;
    default:
      break;
  }
  return command;
}
