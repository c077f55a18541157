// Every port hands the runner the same key codes: each port's table read
// from the port's own codes, and one key pressed on each system giving one
// code.

#include <gtest/gtest.h>
// After gtest: X.h defines None, a name gtest uses.
#include <X11/X.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <set>
#include <vector>

#include "platform/kit/key_codes.h"
#include "platform/wayland/evdev_key_codes.h"
#include "platform/win32/virtual_keys.h"
#include "platform/x11/x_key_codes.h"

namespace {

// One key as each window system numbers it, and the code the form gets.
struct SameKey {
  const char* name;
  unsigned long keysym;
  unsigned evdev;
  unsigned virtual_key;  // Windows' VK_ value
  int code;
};

const SameKey kSameKeys[] = {
    {"A", XK_a, KEY_A, 0x41, 65},
    {"Q", XK_q, KEY_Q, 0x51, 81},
    {"Z", XK_z, KEY_Z, 0x5A, 90},
    {"0", XK_0, KEY_0, 0x30, 48},
    {"1", XK_1, KEY_1, 0x31, 49},
    {"9", XK_9, KEY_9, 0x39, 57},
    {"F1", XK_F1, KEY_F1, 0x70, 112},
    {"F10", XK_F10, KEY_F10, 0x79, 121},
    {"F12", XK_F12, KEY_F12, 0x7B, 123},
    {"Left", XK_Left, KEY_LEFT, 0x25, 37},
    {"Up", XK_Up, KEY_UP, 0x26, 38},
    {"Right", XK_Right, KEY_RIGHT, 0x27, 39},
    {"Down", XK_Down, KEY_DOWN, 0x28, 40},
    {"left Shift", XK_Shift_L, KEY_LEFTSHIFT, 0xA0, 16},
    {"right Shift", XK_Shift_R, KEY_RIGHTSHIFT, 0xA1, 16},
    {"left Ctrl", XK_Control_L, KEY_LEFTCTRL, 0xA2, 17},
    {"right Ctrl", XK_Control_R, KEY_RIGHTCTRL, 0xA3, 17},
    {"left Alt", XK_Alt_L, KEY_LEFTALT, 0xA4, 18},
    {"Enter", XK_Return, KEY_ENTER, 0x0D, 13},
    {"keypad Enter", XK_KP_Enter, KEY_KPENTER, 0x0D, 13},
    {"Escape", XK_Escape, KEY_ESC, 0x1B, 27},
    {"Space", XK_space, KEY_SPACE, 0x20, 32},
    {"Backspace", XK_BackSpace, KEY_BACKSPACE, 0x08, 8},
    {"Tab", XK_Tab, KEY_TAB, 0x09, 9},
    {"Page Up", XK_Prior, KEY_PAGEUP, 0x21, 33},
    {"Delete", XK_Delete, KEY_DELETE, 0x2E, 46},
    {"keypad *", XK_KP_Multiply, KEY_KPASTERISK, 0x6A, 106},
    {"keypad +", XK_KP_Add, KEY_KPPLUS, 0x6B, 107},
    {"keypad -", XK_KP_Subtract, KEY_KPMINUS, 0x6D, 109},
    {"keypad /", XK_KP_Divide, KEY_KPSLASH, 0x6F, 111},
    {"Num Lock", XK_Num_Lock, KEY_NUMLOCK, 0x90, 144},
    {"left Windows", XK_Super_L, KEY_LEFTMETA, 0x5B, 91},
    {";", XK_semicolon, KEY_SEMICOLON, 0xBA, 186},
    {"-", XK_minus, KEY_MINUS, 0xBD, 189},
    {"[", XK_bracketleft, KEY_LEFTBRACE, 0xDB, 219},
    {"'", XK_apostrophe, KEY_APOSTROPHE, 0xDE, 222},
};

TEST(KeyCodes, OneKeyGivesOneCodeOnEveryPort) {
  for (const SameKey& key : kSameKeys) {
    EXPECT_EQ(KeyCodeOfKeysym(key.keysym), key.code) << key.name << " on X11";
    EXPECT_EQ(KeyCodeOfEvdev(key.evdev), key.code) << key.name << " on Wayland";
    EXPECT_EQ(KeyCodeOfVirtualKey(key.virtual_key), key.code) << key.name << " on Windows";
  }
}

// What only X11 says: a letter is its capital whichever case the keysym
// has, the keypad reads as its other half at level 0 (Num Lock off), and
// with Num Lock the keypad's own digits.
TEST(KeyCodes, X11KeysymsOfCaseAndKeypad) {
  const struct {
    unsigned long keysym;
    int code;
  } rows[] = {
      {XK_A, 65},       {XK_Z, 90},        {XK_KP_0, 96},     {XK_KP_5, 101},   {XK_KP_9, 105},
      {XK_KP_Home, 36}, {XK_KP_Up, 38},    {XK_KP_Begin, 12}, {XK_KP_Insert, 45}, {XK_KP_Delete, 46},
      {XK_KP_Decimal, 110}, {XK_F24, 135}, {XK_ISO_Left_Tab, 9}, {XK_ISO_Level3_Shift, 18}, {NoSymbol, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(KeyCodeOfKeysym(row.keysym), row.code) << std::hex << row.keysym;
}

// The keypad gives its digits with Num Lock and the keys printed beneath
// them without, on both Linux ports as on Windows (VK_NUMPAD1 or VK_END).
TEST(KeyCodes, TheKeypadFollowsNumLockOnEveryPort) {
  const struct {
    unsigned long beneath;  // the keysym at level 0
    unsigned long digit;    // at level 1
    unsigned evdev;
    int with_num_lock;
    int without;
  } rows[] = {
      {XK_KP_End, XK_KP_1, KEY_KP1, 97, 35},      {XK_KP_Up, XK_KP_8, KEY_KP8, 104, 38},
      {XK_KP_Insert, XK_KP_0, KEY_KP0, 96, 45},   {XK_KP_Begin, XK_KP_5, KEY_KP5, 101, 12},
      {XK_KP_Delete, XK_KP_Decimal, KEY_KPDOT, 110, 46},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(KeyCodeOfKey(row.beneath, row.digit, true), row.with_num_lock) << row.evdev;
    EXPECT_EQ(KeyCodeOfKey(row.beneath, row.digit, false), row.without) << row.evdev;
    EXPECT_EQ(KeyCodeOfEvdev(row.evdev, true), row.with_num_lock) << row.evdev;
    EXPECT_EQ(KeyCodeOfEvdev(row.evdev, false), row.without) << row.evdev;
  }
  // Num Lock changes nothing else: a letter, and the keypad's operators.
  EXPECT_EQ(KeyCodeOfKey(XK_a, XK_A, true), 65);
  EXPECT_EQ(KeyCodeOfKey(XK_KP_Add, XK_KP_Add, true), 107);
  EXPECT_EQ(KeyCodeOfEvdev(KEY_A, false), 65);
  EXPECT_EQ(KeyCodeOfEvdev(KEY_KPPLUS, false), 107);
}

TEST(KeyCodes, EvdevKeypadDigitsAndFunctionKeys) {
  const struct {
    unsigned evdev;
    int code;
  } rows[] = {
      {KEY_KP0, 96}, {KEY_KP1, 97}, {KEY_KP7, 103}, {KEY_KP9, 105}, {KEY_KPDOT, 110},
      {KEY_F11, 122}, {KEY_F13, 124}, {KEY_F24, 135}, {KEY_RIGHTALT, 18}, {KEY_102ND, 226},
  };
  for (const auto& row : rows) EXPECT_EQ(KeyCodeOfEvdev(row.evdev), row.code) << row.evdev;
}

// Windows' codes are the classic ones: only the sided modifiers change.
TEST(KeyCodes, VirtualKeysStayButForTheSidesOfTheModifiers) {
  for (unsigned key = 0x01; key <= 0xFE; ++key) {
    if (key >= 0xA0 && key <= 0xA5) continue;
    EXPECT_EQ(KeyCodeOfVirtualKey(key), static_cast<int>(key)) << std::hex << key;
  }
  EXPECT_EQ(KeyCodeOfVirtualKey(0xA5), 18);  // right Alt (AltGr)
  // GetAsyncKeyState reports Shift both as VK_SHIFT and VK_LSHIFT: one key.
  EXPECT_EQ(KeyCodesHeld({0x10, 0xA0, 0x41, 0xA3}), (std::vector<int>{16, 65, 17}));
}

// A key with no classic name keeps a code of its own on each port: above
// every classic code, and not the code of any other key.
TEST(KeyCodes, UnnamedKeysGetCodesOfTheirOwn) {
  const std::vector<int> codes = {
      KeyCodeOfKeysym(XK_eacute), KeyCodeOfKeysym(0x1008FF11 /* XF86AudioLowerVolume */),
      KeyCodeOfKeysym(XK_Cyrillic_a), KeyCodeOfEvdev(KEY_VOLUMEDOWN), KeyCodeOfEvdev(KEY_MUTE),
  };
  for (const int code : codes) EXPECT_GE(code, key_code::kUnnamedBase);
  EXPECT_EQ(std::set<int>(codes.begin(), codes.end()).size(), codes.size());
}

}  // namespace
