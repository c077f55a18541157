/*
 * Packs each canvas row into red, green and blue bytes when WritePngRows asks for it, dropping the
 * top 8 bits of every pixel.
 */
#include "tools/png_file.h"

#include "tools/png_writer.h"

std::string WritePng(const Canvas& canvas, const std::string& path) {
  return WritePngRows(path, canvas.Width(), canvas.Height(), PngPixels::Rgb, [&](int y, std::uint8_t* row) {
    const std::uint32_t* pixels = canvas.Row(y);
    for (int x = 0; x < canvas.Width(); ++x) {
      row[3 * x] = static_cast<std::uint8_t>(pixels[x] >> 16);
      row[3 * x + 1] = static_cast<std::uint8_t>(pixels[x] >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(pixels[x]);
    }
  });
}
