#pragma once

// The key codes every port hands the runner and a form's KeyDown receives:
// the classic runtime's virtual-key codes, so that a code means one key on
// every window system. Each port translates its own codes (keysyms, Linux
// input codes, Windows' virtual keys) into these in a table of its own.
namespace key_code {

inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kClear = 12;  // the keypad's 5 without Num Lock
inline constexpr int kEnter = 13;
inline constexpr int kShift = 16;    // either Shift key
inline constexpr int kControl = 17;  // either Ctrl key
inline constexpr int kAlt = 18;      // either Alt key (AltGr included)
inline constexpr int kPause = 19;
inline constexpr int kCapsLock = 20;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kPrintScreen = 44;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int kDigit0 = 48;  // '0'; the digits follow to '9', 57
inline constexpr int kLetterA = 65;  // 'A'; the letters, as capitals, to 'Z', 90
inline constexpr int kLeftWindows = 91;
inline constexpr int kRightWindows = 92;
inline constexpr int kMenu = 93;
inline constexpr int kKeypad0 = 96;  // the keypad's digits with Num Lock, to 105
inline constexpr int kKeypadMultiply = 106;
inline constexpr int kKeypadAdd = 107;
inline constexpr int kKeypadSeparator = 108;
inline constexpr int kKeypadSubtract = 109;
inline constexpr int kKeypadDecimal = 110;
inline constexpr int kKeypadDivide = 111;
inline constexpr int kF1 = 112;  // F1 to F24 follow one another, to 135
inline constexpr int kNumLock = 144;
inline constexpr int kScrollLock = 145;
// The punctuation keys of a US layout, by where they sit.
inline constexpr int kSemicolon = 186;
inline constexpr int kEquals = 187;
inline constexpr int kComma = 188;
inline constexpr int kMinus = 189;
inline constexpr int kPeriod = 190;
inline constexpr int kSlash = 191;
inline constexpr int kBackquote = 192;
inline constexpr int kOpenBracket = 219;
inline constexpr int kBackslash = 220;
inline constexpr int kCloseBracket = 221;
inline constexpr int kQuote = 222;
inline constexpr int kLessGreater = 226;  // the key beside the left Shift on ISO keyboards

constexpr int Letter(char capital) { return kLetterA + (capital - 'A'); }
constexpr int Digit(int digit) { return kDigit0 + digit; }
constexpr int Keypad(int digit) { return kKeypad0 + digit; }
constexpr int Function(int number) { return kF1 + (number - 1); }

// A key the classic codes have no name for: a code of its own, above every
// virtual-key code (0-255), made from the port's code for it, so that its
// press and its release still pair up.
inline constexpr int kUnnamedBase = 0x10000;
constexpr int Unnamed(unsigned native) { return kUnnamedBase + static_cast<int>(native); }

}  // namespace key_code
