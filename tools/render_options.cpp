/*
 * Turns the argument list into either a complete RenderOptions, a reason for refusal or a request
 * for help. ParseRenderOptions takes the program name first, then walks flag and value pairs in
 * any order, with ParseNumber checking the numeric values. The first problem met ends the parse,
 * and required flags are checked only after the walk.
 */
#include "tools/render_options.h"

#include <charconv>
#include <string_view>

namespace {

// A whole decimal number, digits only, within [low, high].
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, Number low, Number high) {
  // from_chars would take a minus sign for signed types, and "-0" would then pass as 0 for
  // --every.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text left over, as in "12a", fails on end; a number too large for the type fails on error.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

ParsedRenderOptions ParseRenderOptions(const std::vector<std::string>& arguments) {
  auto refuse = [](std::string why) { return ParsedRenderOptions{std::nullopt, std::move(why)}; };
  auto is_help = [](const std::string& argument) { return argument == "--help" || argument == "-h"; };
  const ParsedRenderOptions help{std::nullopt, {}, true};
  if (arguments.empty()) return refuse("no program named");
  if (is_help(arguments[0])) return help;

  RenderOptions options;
  options.program = arguments[0];
  if (options.program != "velorin" && options.program != "plenwick") {
    return refuse("unknown program '" + options.program + "'");
  }
  bool have_size = false, have_frames = false, have_out = false, have_every = false;
  // Flags sit at odd indexes with their values after them. Help is therefore recognised only in a
  // flag's place: in "--out -h" the -h is the directory name.
  for (std::size_t i = 1; i < arguments.size(); i += 2) {
    const std::string& flag = arguments[i];
    if (is_help(flag)) return help;
    if (i + 1 >= arguments.size()) return refuse(flag + " needs a value");
    const std::string& value = arguments[i + 1];
    // Each branch also tests that its flag is new, so a repeated flag falls through to the final
    // else and is refused.
    if (flag == "--size" && !have_size) {
      const std::size_t cross = value.find('x');
      const auto width = ParseNumber<int>(std::string_view(value).substr(0, cross), 1, kMaxRenderSide);
      // Without this test, npos + 1 would wrap to 0 and "320" would be read as 320x320. In
      // "320x240x2" the height text is "240x2", which ParseNumber rejects.
      const auto height = cross == std::string::npos
                              ? std::nullopt
                              : ParseNumber<int>(std::string_view(value).substr(cross + 1), 1, kMaxRenderSide);
      if (!width || !height) return refuse("--size wants WxH, each from 1 to 16384, not '" + value + "'");
      options.width = *width;
      options.height = *height;
      have_size = true;
    } else if (flag == "--frames" && !have_frames) {
      const auto frames = ParseNumber<long long>(value, 1, 1'000'000'000'000LL);
      if (!frames) return refuse("--frames wants a whole number of at least 1, not '" + value + "'");
      options.frames = *frames;
      have_frames = true;
    } else if (flag == "--every" && !have_every) {
      const auto every = ParseNumber<long long>(value, 0, 1'000'000'000'000LL);
      if (!every) return refuse("--every wants a whole number, not '" + value + "'");
      options.every = *every;
      have_every = true;
    } else if (flag == "--seed" && !options.seed) {
      const auto seed = ParseNumber<std::uint64_t>(value, 0, UINT64_MAX);
      if (!seed) return refuse("--seed wants a whole number, not '" + value + "'");
      options.seed = *seed;
    } else if (flag == "--out" && !have_out) {
      if (value.empty()) return refuse("--out wants a directory");
      options.out_dir = value;
      have_out = true;
    } else {
      return refuse("unexpected or repeated argument '" + flag + "'");
    }
  }
  // --every and --seed may be absent: every stays 1, and an empty seed leaves the host's own
  // seeding in place.
  if (!have_size) return refuse("--size is missing");
  if (!have_frames) return refuse("--frames is missing");
  if (!have_out) return refuse("--out is missing");
  return {options, {}};
}
