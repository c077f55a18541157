#pragma once

// The runner's key code (key_codes.h) of a Linux input key code, what
// wl_keyboard sends: keys by where they sit, named as on a US layout (the
// port reads no keymap). A key with no classic code gets a code of its own
// (key_code::Unnamed).
int KeyCodeOfEvdev(unsigned evdev_code);
