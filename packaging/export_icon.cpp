// Writes the programs' icon (common/icon.h) as an 8-bit grey PNG for the
// desktop: the one picture the windows carry, made at build time so there is
// no second copy. Larger sizes replicate each icon pixel into a square.
//
//   export_icon SIZE OUT.png
//
// SIZE is the width and height in pixels, a whole multiple of kIconSize.

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/icon.h"
#include "tools/png_writer.h"

namespace {

constexpr int kMaxSize = 512;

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
  const int scale = size / kIconSize;
  const std::string why = WritePngRows(argv[2], size, size, PngPixels::Grey, [&](int y, std::uint8_t* row) {
    for (int x = 0; x < size; ++x)
      row[x] = kIconGreyLevels[static_cast<std::size_t>(y / scale * kIconSize + x / scale)];
  });
  return why.empty() ? 0 : Fail(why);
}
