/*
 * Streams a picture through libpng one row at a time. WritePngRows opens the file and owns the
 * single row buffer; WriteRows has fill_row refill that buffer before each row is encoded, so the
 * whole picture is never held here. The file is then flushed, closed and renamed, in that order,
 * and a failed step comes back as text.
 */
#include "tools/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// libpng reports errors by longjmp; this keeps that inside one function
// that owns no C++ objects needing destruction.
bool WriteRows(std::FILE* file, int width, int height, PngPixels pixels,
               const std::function<void(int, std::uint8_t*)>& fill_row, std::vector<png_byte>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error in any later call jumps back here with a nonzero value, so this one branch
  // frees both structures for every failure below.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               pixels == PngPixels::Grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    fill_row(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string WritePngRows(const std::string& path, int width, int height, PngPixels pixels,
                         const std::function<void(int y, std::uint8_t* row)>& fill_row) {
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) return "cannot create " + partial + ": " + std::strerror(errno);
  // Allocated outside WriteRows so that a longjmp cannot skip its destructor. An Rgb row 320
  // pixels wide takes 960 bytes, a Grey one 320.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(pixels));
  const bool written = WriteRows(file, width, height, pixels, fill_row, row);
  const bool flushed = std::fflush(file) == 0;
  // Copied before fclose and remove, either of which may change errno.
  const int saved_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed) {
    std::remove(partial.c_str());
    return "cannot write " + partial + (saved_errno != 0 ? std::string(": ") + std::strerror(saved_errno) : "");
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    std::remove(partial.c_str());
    return "cannot rename " + partial + " to " + path + ": " + why;
  }
  return {};
}
