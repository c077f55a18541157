#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the frame renderer was asked to do:
//   render velorin|plenwick --size WxH --frames N --out DIR [--every K] [--seed S]
struct RenderOptions {
  std::string program;
  int width = 0;
  int height = 0;
  long long frames = 0;
  long long every = 1;  // 0: write no picture at all
  std::optional<std::uint64_t> seed;
  std::string out_dir;
};

inline constexpr int kMaxRenderSide = 16384;

struct ParsedRenderOptions {
  std::optional<RenderOptions> options;
  std::string error;  // why the arguments were refused, when they were
  bool help = false;  // --help or -h in place of the program or an option
};

// Reads the arguments after the program name; refuses anything malformed.
ParsedRenderOptions ParseRenderOptions(const std::vector<std::string>& arguments);

inline constexpr const char* kRenderUsage =
    "usage: render velorin|plenwick --size WxH --frames N --out DIR [--every K] [--seed S]";
