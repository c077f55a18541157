#pragma once

#include <string>

#include "platform/kit/canvas.h"

// Writes the canvas as an 8-bit RGB PNG. The picture goes to a temporary
// name beside `path` and is renamed when complete, so a failed write leaves
// no partial file under the final name. Returns an empty string on success,
// else why it failed.
std::string WritePng(const Canvas& canvas, const std::string& path);
