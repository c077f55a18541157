#pragma once

#include <cstdlib>

// Whether an environment variable is set to something (an empty DISPLAY
// names no display).
inline bool HasValue(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Why nothing could be opened when neither window system is named.
inline constexpr char kNoDisplayVariables[] = "neither DISPLAY nor WAYLAND_DISPLAY is set";
