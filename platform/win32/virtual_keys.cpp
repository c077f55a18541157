#include "platform/win32/virtual_keys.h"

#include <algorithm>

#include "platform/kit/key_codes.h"

namespace {

// Windows' codes of the keys of each side (VK_LSHIFT to VK_RMENU).
constexpr unsigned kLeftShift = 0xA0;
constexpr unsigned kRightAlt = 0xA5;

}  // namespace

int KeyCodeOfVirtualKey(unsigned virtual_key) {
  if (virtual_key >= kLeftShift && virtual_key <= kRightAlt) {
    constexpr int kSides[] = {key_code::kShift, key_code::kControl, key_code::kAlt};
    return kSides[(virtual_key - kLeftShift) / 2];
  }
  return static_cast<int>(virtual_key);
}

std::vector<int> KeyCodesHeld(const std::vector<unsigned>& virtual_keys) {
  std::vector<int> held;
  for (const unsigned key : virtual_keys) {
    const int code = KeyCodeOfVirtualKey(key);
    if (std::find(held.begin(), held.end(), code) == held.end()) held.push_back(code);
  }
  return held;
}
