#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A window's number as hosts write it on a command line or in the
// environment: decimal, or, where `hex` allows, hex after 0x or 0X (X hosts
// write ids so; Windows writes handles in decimal only). None for anything
// else, for 0 (no window) and for values above `largest` (an X
// id has 32 bits, a Windows handle a pointer's width).
enum class WindowNumberBase { Decimal, DecimalOrHex };
std::optional<std::uint64_t> ParseWindowNumber(std::string_view text, std::uint64_t largest, WindowNumberBase bases);

// An X window id in decimal or as 0x hex (either case), as hosts write them
// in options and in XSCREENSAVER_WINDOW; none for anything else, for 0 (no
// window) and for values past 32 bits.
std::optional<unsigned long> ParseWindowId(std::string_view text);

// An X window id as the X tools write it, "0x" and lower-case hex, for what
// is told to the user.
std::string WindowIdText(unsigned long id);
