#include "platform/kit/startup_failure.h"

#include <cstdio>

const char* Wording(StartupFailure kind) {
  switch (kind) {
    case StartupFailure::NoDisplay:
      return "cannot open a display";
    case StartupFailure::NoWindowClass:
      return "cannot register the window class";
    case StartupFailure::NoWindow:
      return "cannot create the window";
    case StartupFailure::NotAWindow:
      return "cannot use the given window";
    case StartupFailure::CannotDraw:
      return "cannot draw into the window";
    case StartupFailure::NoEndSignals:
      return "cannot watch for end signals";
  }
  // Reached only by a value outside the enumerators, since each named kind returns above.
  return "cannot start";
}

int ReportStartupFailure(const char* program, StartupFailure kind, const std::string& detail) {
  // Shown: whatever a library said, or the user gave, stays on this one line.
  std::fprintf(stderr, "%s: %s: %s\n", program, Wording(kind), Shown(detail).c_str());
  return 1;
}

namespace {

// How many bytes of `text` from `at` make one well-formed UTF-8 character
// that is not a control character (C1 controls, U+0080 to U+009F, move a
// terminal's cursor as ESC does); 0 for a byte to be shown escaped.
std::size_t PrintableCharacterAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead >= 0x20 && lead < 0x7f) return 1;
  std::size_t length = 0;
  unsigned int code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0u) != 0x80u) return 0;
    code = (code << 6) | (byte(at + i) & 0x3fu);
  }
  // Overlong forms, surrogates and controls are shown byte by byte.
  constexpr unsigned int kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  if (code <= 0x9f) return 0;
  return length;
}

}  // namespace

std::string Shown(std::string_view given) {
  std::string shown;
  for (std::size_t at = 0; at < given.size();) {
    const std::size_t length = PrintableCharacterAt(given, at);
    if (length > 0) {
      shown.append(given.substr(at, length));
      at += length;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(given[at++]);
    switch (byte) {
      case '\n':
        shown += "\\n";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xfu];
      }
    }
  }
  return shown;
}

std::string Quoted(std::string_view given) {
  std::string quoted = "'";
  if (given.size() <= kLongestQuote) return quoted.append(Shown(given)).append("'");
  // Cut at a character's start, so that a long name in another script does
  // not end in half a character.
  std::size_t cut = kLongestQuote;
  while (cut > 0 && (static_cast<unsigned char>(given[cut]) & 0xc0u) == 0x80u) --cut;
  return quoted.append(Shown(given.substr(0, cut)))
      .append("...' (")
      .append(std::to_string(given.size()))
      .append(" characters)");
}
