#pragma once

// The runner's key code (key_code.h) of an X keysym, as an X event's key
// reads at level 0 (XLookupKeysym(event, 0)): the key's own symbol, lower
// case for a letter, the keypad's without Num Lock. A keysym with no classic
// code gets a code of its own (key_code::Unnamed); NoSymbol is 0.
int KeyCodeOfKeysym(unsigned long keysym);
