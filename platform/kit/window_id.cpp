/*
 * Reads window numbers strictly, so a sign, a space or a trailing character refuses the whole
 * text, and writes X ids back as hex.
 */
#include "platform/kit/window_id.h"

#include <cstdio>

std::optional<std::uint64_t> ParseWindowNumber(std::string_view text, std::uint64_t largest, WindowNumberBase bases) {
  unsigned base = 10;
  // A bare "0x" is too short for the prefix, so it is read as decimal and refused at the "x".
  if (bases == WindowNumberBase::DecimalOrHex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Tested before multiplying, so `value` cannot wrap: with `largest` 255 in base 16, "ff"
    // passes as 15 > (255 - 15) / 16 is false.
    if (value > (largest - digit) / base) return std::nullopt;  // past `largest`
    value = value * base + digit;
  }
  if (value == 0) return std::nullopt;
  return value;
}

std::optional<unsigned long> ParseWindowId(std::string_view text) {
  // The 32-bit limit makes the cast below lossless, even where unsigned long has 32 bits.
  const auto number = ParseWindowNumber(text, 0xFFFFFFFFu, WindowNumberBase::DecimalOrHex);
  if (!number) return std::nullopt;
  return static_cast<unsigned long>(*number);
}

std::string WindowIdText(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}
