/*
 * Turns Linux input key codes into the runner's key codes by looking them up in two constant
 * tables. The smaller table holds what the keypad's digits and point mean without Num Lock, and it
 * is consulted first in that case; the larger one serves everything else. A code found in neither
 * is handed to Unnamed, so a lookup does not fail. No state is kept between calls, so the caller
 * passes the Num Lock state with each key.
 */
#include "platform/wayland/evdev_key_codes.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/kit/key_codes.h"

namespace {

using namespace key_code;

// Linux numbers keys by their row on the keyboard, not in the classic
// codes' order, so every key is a row here.
constexpr std::array<std::pair<unsigned, int>, 118> kKeys{{
    {KEY_A, Letter('A')}, {KEY_B, Letter('B')}, {KEY_C, Letter('C')}, {KEY_D, Letter('D')},
    {KEY_E, Letter('E')}, {KEY_F, Letter('F')}, {KEY_G, Letter('G')}, {KEY_H, Letter('H')},
    {KEY_I, Letter('I')}, {KEY_J, Letter('J')}, {KEY_K, Letter('K')}, {KEY_L, Letter('L')},
    {KEY_M, Letter('M')}, {KEY_N, Letter('N')}, {KEY_O, Letter('O')}, {KEY_P, Letter('P')},
    {KEY_Q, Letter('Q')}, {KEY_R, Letter('R')}, {KEY_S, Letter('S')}, {KEY_T, Letter('T')},
    {KEY_U, Letter('U')}, {KEY_V, Letter('V')}, {KEY_W, Letter('W')}, {KEY_X, Letter('X')},
    {KEY_Y, Letter('Y')}, {KEY_Z, Letter('Z')},
    {KEY_0, Digit(0)}, {KEY_1, Digit(1)}, {KEY_2, Digit(2)}, {KEY_3, Digit(3)}, {KEY_4, Digit(4)},
    {KEY_5, Digit(5)}, {KEY_6, Digit(6)}, {KEY_7, Digit(7)}, {KEY_8, Digit(8)}, {KEY_9, Digit(9)},
    {KEY_F1, Function(1)}, {KEY_F2, Function(2)}, {KEY_F3, Function(3)}, {KEY_F4, Function(4)},
    {KEY_F5, Function(5)}, {KEY_F6, Function(6)}, {KEY_F7, Function(7)}, {KEY_F8, Function(8)},
    {KEY_F9, Function(9)}, {KEY_F10, Function(10)}, {KEY_F11, Function(11)}, {KEY_F12, Function(12)},
    {KEY_F13, Function(13)}, {KEY_F14, Function(14)}, {KEY_F15, Function(15)}, {KEY_F16, Function(16)},
    {KEY_F17, Function(17)}, {KEY_F18, Function(18)}, {KEY_F19, Function(19)}, {KEY_F20, Function(20)},
    {KEY_F21, Function(21)}, {KEY_F22, Function(22)}, {KEY_F23, Function(23)}, {KEY_F24, Function(24)},
    {KEY_KP0, Keypad(0)}, {KEY_KP1, Keypad(1)}, {KEY_KP2, Keypad(2)}, {KEY_KP3, Keypad(3)},
    {KEY_KP4, Keypad(4)}, {KEY_KP5, Keypad(5)}, {KEY_KP6, Keypad(6)}, {KEY_KP7, Keypad(7)},
    {KEY_KP8, Keypad(8)}, {KEY_KP9, Keypad(9)},
    {KEY_KPASTERISK, kKeypadMultiply}, {KEY_KPPLUS, kKeypadAdd}, {KEY_KPCOMMA, kKeypadSeparator},
    {KEY_KPMINUS, kKeypadSubtract}, {KEY_KPDOT, kKeypadDecimal}, {KEY_KPSLASH, kKeypadDivide},
    {KEY_KPENTER, kEnter},
    {KEY_BACKSPACE, kBackspace}, {KEY_TAB, kTab}, {KEY_ENTER, kEnter},
    {KEY_LEFTSHIFT, kShift}, {KEY_RIGHTSHIFT, kShift},
    {KEY_LEFTCTRL, kControl}, {KEY_RIGHTCTRL, kControl},
    {KEY_LEFTALT, kAlt}, {KEY_RIGHTALT, kAlt},
    {KEY_PAUSE, kPause}, {KEY_CAPSLOCK, kCapsLock}, {KEY_ESC, kEscape}, {KEY_SPACE, kSpace},
    {KEY_PAGEUP, kPageUp}, {KEY_PAGEDOWN, kPageDown}, {KEY_END, kEnd}, {KEY_HOME, kHome},
    {KEY_LEFT, kLeft}, {KEY_UP, kUp}, {KEY_RIGHT, kRight}, {KEY_DOWN, kDown},
    {KEY_SYSRQ, kPrintScreen}, {KEY_INSERT, kInsert}, {KEY_DELETE, kDelete},
    {KEY_LEFTMETA, kLeftWindows}, {KEY_RIGHTMETA, kRightWindows}, {KEY_COMPOSE, kMenu},
    {KEY_NUMLOCK, kNumLock}, {KEY_SCROLLLOCK, kScrollLock},
    {KEY_SEMICOLON, kSemicolon}, {KEY_EQUAL, kEquals}, {KEY_COMMA, kComma}, {KEY_MINUS, kMinus},
    {KEY_DOT, kPeriod}, {KEY_SLASH, kSlash}, {KEY_GRAVE, kBackquote}, {KEY_LEFTBRACE, kOpenBracket},
    {KEY_BACKSLASH, kBackslash}, {KEY_RIGHTBRACE, kCloseBracket}, {KEY_APOSTROPHE, kQuote},
    {KEY_102ND, kLessGreater},
}};

// The keypad without Num Lock.
constexpr std::array<std::pair<unsigned, int>, 11> kKeypadBeneath{{
    {KEY_KP0, kInsert}, {KEY_KP1, kEnd}, {KEY_KP2, kDown}, {KEY_KP3, kPageDown}, {KEY_KP4, kLeft}, {KEY_KP5, kClear},
    {KEY_KP6, kRight}, {KEY_KP7, kHome}, {KEY_KP8, kUp}, {KEY_KP9, kPageUp}, {KEY_KPDOT, kDelete},
}};

}  // namespace

// The result cannot be turned back into an evdev code: left and right Shift both give kShift, and
// KEY_ENTER and KEY_KPENTER both give kEnter, while the two Meta keys stay apart.
int KeyCodeOfEvdev(unsigned evdev_code, bool num_lock) {
  // This must come before the main table, which also has rows for these keys: KEY_KP7 gives kHome
  // here, but Keypad(7) once num_lock is true.
  if (!num_lock) {
    const auto* beneath = std::find_if(kKeypadBeneath.begin(), kKeypadBeneath.end(),
                                       [&](const auto& key) { return key.first == evdev_code; });
    // Keys missing from the small table fall through, so KEY_KPPLUS is kKeypadAdd and KEY_A is
    // Letter('A') whatever Num Lock says.
    if (beneath != kKeypadBeneath.end()) return beneath->second;
  }
  // The first matching row wins, so a second row for the same evdev code would have no effect. The
  // array's declared size must equal its number of rows: a larger one leaves rows of {0, 0}, and
  // evdev code 0 would then match and return 0 instead of reaching Unnamed.
  const auto* row = std::find_if(kKeys.begin(), kKeys.end(), [&](const auto& key) { return key.first == evdev_code; });
  // Unnamed gets the raw evdev code, which keeps the key's number in play rather than folding
  // unknown keys into one value here.
  return row != kKeys.end() ? row->second : Unnamed(evdev_code);
}
