/*
 * Turns X keysyms into the runner's key codes. KeyCodeOfKey picks which of a key's two keysyms
 * counts, and KeyCodeOfKeysym translates it: first by offset within the contiguous ranges, then by
 * a search of the table, and last by a code made from the keysym itself. Nothing is stored between
 * calls, so the result depends on the arguments alone.
 */
#include "platform/x11/x_key_codes.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/kit/key_codes.h"

namespace {

using namespace key_code;

// The keysyms that are not letters, digits or function keys, each with its
// code (the letters, digits and F-keys run in order in both sets).
constexpr std::array<std::pair<unsigned long, int>, 67> kNamed{{
    {XK_BackSpace, kBackspace},
    {XK_Tab, kTab},
    {XK_ISO_Left_Tab, kTab},  // Shift+Tab on most layouts
    {XK_Clear, kClear},
    {XK_Return, kEnter},
    {XK_Shift_L, kShift},
    {XK_Shift_R, kShift},
    {XK_Control_L, kControl},
    {XK_Control_R, kControl},
    {XK_Alt_L, kAlt},
    {XK_Alt_R, kAlt},
    {XK_Meta_L, kAlt},
    {XK_Meta_R, kAlt},
    {XK_ISO_Level3_Shift, kAlt},  // AltGr
    {XK_Pause, kPause},
    {XK_Caps_Lock, kCapsLock},
    {XK_Escape, kEscape},
    {XK_space, kSpace},
    {XK_Prior, kPageUp},
    {XK_Next, kPageDown},
    {XK_End, kEnd},
    {XK_Home, kHome},
    {XK_Left, kLeft},
    {XK_Up, kUp},
    {XK_Right, kRight},
    {XK_Down, kDown},
    {XK_Print, kPrintScreen},
    {XK_Insert, kInsert},
    {XK_Delete, kDelete},
    {XK_Super_L, kLeftWindows},
    {XK_Super_R, kRightWindows},
    {XK_Menu, kMenu},
    {XK_KP_Multiply, kKeypadMultiply},
    {XK_KP_Add, kKeypadAdd},
    {XK_KP_Separator, kKeypadSeparator},
    {XK_KP_Subtract, kKeypadSubtract},
    {XK_KP_Decimal, kKeypadDecimal},
    {XK_KP_Divide, kKeypadDivide},
    {XK_KP_Enter, kEnter},
    // The keypad at level 0 is its other half, as without Num Lock.
    {XK_KP_Insert, kInsert},
    {XK_KP_End, kEnd},
    {XK_KP_Down, kDown},
    {XK_KP_Next, kPageDown},
    {XK_KP_Left, kLeft},
    {XK_KP_Begin, kClear},
    {XK_KP_Right, kRight},
    {XK_KP_Home, kHome},
    {XK_KP_Up, kUp},
    {XK_KP_Prior, kPageUp},
    {XK_KP_Delete, kDelete},
    {XK_Num_Lock, kNumLock},
    {XK_Scroll_Lock, kScrollLock},
    {XK_semicolon, kSemicolon},
    {XK_equal, kEquals},
    {XK_comma, kComma},
    {XK_minus, kMinus},
    {XK_period, kPeriod},
    {XK_slash, kSlash},
    {XK_grave, kBackquote},
    {XK_bracketleft, kOpenBracket},
    {XK_backslash, kBackslash},
    {XK_bracketright, kCloseBracket},
    {XK_apostrophe, kQuote},
    {XK_less, kLessGreater},
    {XK_Sys_Req, kPrintScreen},
    {XK_Break, kPause},
    {XK_Mode_switch, kAlt},
}};

}  // namespace

int KeyCodeOfKeysym(unsigned long keysym) {
  // Tested first, since NoSymbol would otherwise reach Unnamed at the end and pass for a real key.
  if (keysym == NoSymbol) return 0;
  // Both letter cases land on one code: XK_c and XK_C each give Letter('A') + 2.
  if (keysym >= XK_a && keysym <= XK_z) return Letter('A') + static_cast<int>(keysym - XK_a);
  if (keysym >= XK_A && keysym <= XK_Z) return Letter('A') + static_cast<int>(keysym - XK_A);
  if (keysym >= XK_0 && keysym <= XK_9) return Digit(0) + static_cast<int>(keysym - XK_0);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return Keypad(0) + static_cast<int>(keysym - XK_KP_0);
  // Keysyms above XK_F24 have no row in the table either, so XK_F25 ends in Unnamed.
  if (keysym >= XK_F1 && keysym <= XK_F24) return Function(1) + static_cast<int>(keysym - XK_F1);
  const auto* named = std::find_if(kNamed.begin(), kNamed.end(), [&](const auto& row) { return row.first == keysym; });
  if (named != kNamed.end()) return named->second;
  return Unnamed(static_cast<unsigned>(keysym));
}

int KeyCodeOfKey(unsigned long level0, unsigned long level1, bool num_lock) {
  // The range runs over the keypad's navigation keysyms. Operators such as XK_KP_Add lie outside
  // it and keep level 0 whatever Num Lock says.
  const bool keypad_beneath = level0 >= XK_KP_Home && level0 <= XK_KP_Delete;
  const bool keypad_digit = (level1 >= XK_KP_0 && level1 <= XK_KP_9) || level1 == XK_KP_Decimal ||
                            level1 == XK_KP_Separator;
  // All three conditions must hold for level 1 to count. With XK_KP_End and XK_KP_1, Num Lock on
  // gives Keypad(0) + 1, and off gives kEnd.
  return KeyCodeOfKeysym(num_lock && keypad_beneath && keypad_digit ? level1 : level0);
}
