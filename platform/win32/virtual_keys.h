#pragma once

#include <vector>

// The runner's key code (key_codes.h) of a Windows virtual-key code, what
// WM_KEYDOWN and GetAsyncKeyState give: the classic codes are Windows' own,
// so a code stays what it is, but for the left and right Shift, Ctrl and
// Alt, which are the one key each. Plain C++, so its table is tested on
// every system.
int KeyCodeOfVirtualKey(unsigned virtual_key);

// The keys held, as GetAsyncKeyState lists them (both the one key and its
// side for Shift, Ctrl and Alt), each once in the runner's codes.
std::vector<int> KeyCodesHeld(const std::vector<unsigned>& virtual_keys);
