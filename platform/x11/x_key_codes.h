#pragma once

// The runner's key code (key_code.h) of an X keysym, as an X event's key
// reads at level 0 (XLookupKeysym(event, 0)): the key's own symbol, lower
// case for a letter, the keypad's without Num Lock. A keysym with no classic
// code gets a code of its own (key_code::Unnamed); NoSymbol is 0.
int KeyCodeOfKeysym(unsigned long keysym);

// The code of a key from its keysyms at levels 0 and 1: level 0's, but for
// a keypad key with `num_lock`, whose digit (or point) is at level 1, as on
// the classic runtime, where the keypad gives its digits only with Num Lock.
int KeyCodeOfKey(unsigned long level0, unsigned long level1, bool num_lock);
