// Finds which tick of Velorin's star field a screenshot of its real window
// shows, by running the same window on the memory backend with the frame and
// the twips per pixel the real window has, and comparing every pixel after
// each tick. A match shows that the real window's dots are where the outer
// size (frame included) and the desktop's DPI put them.
//
//   velorin_frame_match WIDTH HEIGHT LEFT TOP RIGHT BOTTOM TWIPS_PER_PIXEL RGB_FILE [565]
//
// RGB_FILE holds the client area, WIDTH x HEIGHT pixels of 3 bytes. With
// 565, the screen had 16-bit pixels: both sides are compared in the top 5, 6
// and 5 bits of red, green and blue, all such a screen keeps. Prints the
// first tick that matches and exits 0, or prints "none" and exits 1.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/memory/memory_host.h"
#include "velorin/frm_velorin.h"

int main(int argc, char** argv) {
  if (argc != 9 && !(argc == 10 && std::string_view(argv[9]) == "565")) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT LEFT TOP RIGHT BOTTOM TWIPS_PER_PIXEL RGB_FILE [565]\n", argv[0]);
    return 2;
  }
  const std::uint32_t kept = argc == 10 ? 0xF8FCF8u : 0xFFFFFFu;
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  std::ifstream file(argv[8], std::ios::binary);
  const std::vector<unsigned char> shot{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (width <= 0 || height <= 0 || shot.size() != static_cast<std::size_t>(width) * height * 3) {
    std::fprintf(stderr, "%s: %s does not hold %dx%d RGB pixels\n", argv[0], argv[8], width, height);
    return 2;
  }
  frmVelorin form;
  MemoryHost host(form, width, height, std::atof(argv[7]));
  host.Window().frame = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
  host.Start();
  // The picture recurs every 511 ticks; two rounds cover every phase.
  for (int tick = 1; tick <= 1100; ++tick) {
    host.Tick();
    const Canvas& canvas = host.TheCanvas();
    bool same = true;
    for (int y = 0; y < height && same; ++y) {
      const std::uint32_t* row = canvas.Row(y);
      const unsigned char* seen = shot.data() + static_cast<std::size_t>(y) * width * 3;
      for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = (std::uint32_t{seen[3 * x]} << 16) | (std::uint32_t{seen[3 * x + 1]} << 8) | seen[3 * x + 2];
        if ((pixel & kept) != (row[x] & kept)) {
          same = false;
          break;
        }
      }
    }
    if (same) {
      std::printf("%d\n", tick);
      return 0;
    }
  }
  std::printf("none\n");
  return 1;
}
