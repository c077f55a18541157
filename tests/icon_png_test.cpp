// The desktop icons exported at build time decode to the programs' icon:
// grey, the right size, each icon pixel a whole square of equal pixels.

#include <gtest/gtest.h>
#include <png.h>

#include <cstddef>
#include <string>
#include <vector>

#include "common/icon.h"

namespace {

TEST(DesktopIcon, EachSizeIsTheIconPixelsReplicated) {
  for (const int size : {16, 32, 48}) {
    const std::string path = std::string(DESKTOP_ICON_DIR) + "/icon-" + std::to_string(size) + ".png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path << ": " << image.message;
    // This has to come before format is overwritten below: here it still describes the file,
    // afterwards the layout asked of libpng.
    EXPECT_EQ(image.format & (PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA), 0u) << path << " is not plain grey";
    // The loops index by size, not by the image's own width and height, so a mismatch must end the
    // test here.
    ASSERT_EQ(image.width, static_cast<png_uint_32>(size)) << path;
    ASSERT_EQ(image.height, static_cast<png_uint_32>(size)) << path;
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << path << ": " << image.message;

    // kIconSize must divide each size evenly, or y / scale would run past the icon's last row.
    const int scale = size / kIconSize;
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const int expected = kIconGreyLevels[static_cast<std::size_t>(y / scale * kIconSize + x / scale)];
        const int actual = pixels[static_cast<std::size_t>(y * size + x)];
        // The count goes up on each mismatch, but only the first five are reported singly; the
        // check after the loops gives the total.
        if (actual != expected && ++wrong <= 5) {
          ADD_FAILURE() << path << " pixel (" << x << ", " << y << ") is " << actual << ", icon says " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << path;
  }
}

}  // namespace
