#pragma once

// The runner's key code (key_codes.h) of a Linux input key code, what
// wl_keyboard sends: keys by where they sit, named as on a US layout (the
// port reads no keymap). A key with no classic code gets a code of its own
// (key_code::Unnamed). The keypad's digits and its point are themselves
// with `num_lock`, else the keys printed beneath them (Home, Up, ...), as
// on the classic runtime.
int KeyCodeOfEvdev(unsigned evdev_code, bool num_lock = true);
