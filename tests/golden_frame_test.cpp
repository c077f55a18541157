// Golden frames: the renderer's PNG of a fixed program, size, seed and
// frame, decoded and hashed pixel by pixel. Any drift in the drawing (a disc
// one pixel larger, a star one pixel off, another colour) changes the hash.
// When the drawing is meant to change, look at the new frames (the test
// names their files) and record their hashes here.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct GoldenFrame {
  const char* name;
  const char* program;
  const char* size;
  const char* seed;  // empty: none
  int frame;
  std::uint64_t hash;
};

// FNV-1a over the width, the height and the RGB bytes row by row.
std::uint64_t HashPixels(std::uint32_t width, std::uint32_t height, const std::vector<png_byte>& rgb) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  auto add = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= 0x100000001b3u;
  };
  for (std::uint32_t value : {width, height})
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<std::uint8_t>(value >> shift));
  for (png_byte byte : rgb) add(byte);
  return hash;
}

const GoldenFrame kGoldenFrames[] = {
    {"VelorinFrame300", "velorin", "640x400", "", 300, 0x492db4245d76d28au},
    {"VelorinFrame7Wide", "velorin", "1280x781", "", 7, 0xd4bd5f2a8826dbf1u},
    {"PlenwickFrame300", "plenwick", "640x400", "2026", 300, 0x27255e3396e7aacbu},
    {"PlenwickFrame1Small", "plenwick", "97x61", "7", 1, 0x5f6c6c31e819a99du},
};

class GoldenFrames : public ::testing::TestWithParam<GoldenFrame> {};

TEST_P(GoldenFrames, TheRenderersPixelsHashAsRecorded) {
  const GoldenFrame& row = GetParam();
  const std::string dir = std::string(GOLDEN_OUTPUT_DIR) + "/" + row.name;
  std::filesystem::remove_all(dir);
  const std::string frames = std::to_string(row.frame);
  std::string command = std::string("'") + RENDER_PATH + "' " + row.program + " --size " + row.size + " --frames " +
                        frames + " --every " + frames + " --out '" + dir + "'";
  if (*row.seed != '\0') command += std::string(" --seed ") + row.seed;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06d.png", row.frame);
  const std::string path = dir + name;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path << ": " << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << path << ": " << image.message;
  EXPECT_EQ(std::to_string(image.width) + "x" + std::to_string(image.height), row.size);
  EXPECT_EQ(HashPixels(image.width, image.height, rgb), row.hash)
      << std::hex << "0x" << HashPixels(image.width, image.height, rgb) << " for " << path;
}

INSTANTIATE_TEST_SUITE_P(Renderer, GoldenFrames, ::testing::ValuesIn(kGoldenFrames),
                         [](const ::testing::TestParamInfo<GoldenFrame>& info) { return std::string(info.param.name); });

}  // namespace
