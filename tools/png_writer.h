#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The one libpng writer of the build: the renderer's frames and the exported
// icons. The picture goes to a temporary name beside `path` and is renamed
// when complete, so a failed write leaves no partial file under the final
// name. Returns an empty string on success, else why it failed.
enum class PngPixels { Grey = 1, Rgb = 3 };  // 8 bits per channel; the value is the channel count

// fill_row(y, row) fills row y: width times the channel count bytes.
std::string WritePngRows(const std::string& path, int width, int height, PngPixels pixels,
                         const std::function<void(int y, std::uint8_t* row)>& fill_row);
