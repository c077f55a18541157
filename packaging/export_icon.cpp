// Writes the programs' icon (common/icon.h) as an 8-bit grey PNG for the
// desktop: the one picture the windows carry, made at build time so there is
// no second copy. Larger sizes replicate each icon pixel into a square.
//
//   export_icon SIZE OUT.png
//
// SIZE is the width and height in pixels, a whole multiple of kIconSize.

#include <png.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/icon.h"

namespace {

constexpr int kMaxSize = 512;

// libpng reports errors by longjmp; this keeps that inside one function that
// owns no C++ objects needing destruction.
bool WriteRows(std::FILE* file, int size, std::vector<png_byte>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const int scale = size / kIconSize;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      row[static_cast<std::size_t>(x)] = kIconGreyLevels[static_cast<std::size_t>(y / scale * kIconSize + x / scale)];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "export_icon: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: export_icon SIZE OUT.png");
  const std::string_view size_text = argv[1];
  int size = 0;
  const auto [end, error] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  if (error != std::errc() || end != size_text.data() + size_text.size() || size < kIconSize || size > kMaxSize ||
      size % kIconSize != 0) {
    return Fail("SIZE must be a multiple of " + std::to_string(kIconSize) + " up to " + std::to_string(kMaxSize) +
                ", not '" + std::string(size_text) + "'");
  }
  const std::string path = argv[2];
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return Fail("cannot create " + path + ": " + std::strerror(errno));
  std::vector<png_byte> row(static_cast<std::size_t>(size));
  const bool written = WriteRows(file, size, row);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());
    return Fail("cannot write " + path);
  }
  return 0;
}
