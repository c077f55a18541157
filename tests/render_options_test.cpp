/*
 * Feeds literal argument lists, the program's name first, to ParseRenderOptions and reads back one
 * of three results: filled options, no options with an error text, or no options with help set. No
 * state passes between the tests, since each call gets its own list. Where options are expected,
 * ASSERT_TRUE stops the test before an empty result is dereferenced and prints the parser's error
 * as the reason.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/render_options.h"

namespace {

using Arguments = std::vector<std::string>;

// Takes values at the edge of their ranges: 16384 is the largest side accepted (16385 is refused
// below), and the seed is 2^64 - 1, the most 64 unsigned bits hold. An --every of 0 is valid,
// unlike a --frames of 0.
TEST(RenderOptions, ReadsEveryArgument) {
  const auto parsed = ParseRenderOptions(
      {"plenwick", "--every", "0", "--size", "16384x2", "--seed", "18446744073709551615", "--frames", "7", "--out", "d"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const RenderOptions& options = *parsed.options;
  EXPECT_EQ(options.program, "plenwick");
  EXPECT_EQ(options.width, 16384);
  EXPECT_EQ(options.height, 2);
  EXPECT_EQ(options.frames, 7);
  EXPECT_EQ(options.every, 0);
  EXPECT_EQ(options.seed, 18446744073709551615ULL);
  EXPECT_EQ(options.out_dir, "d");
}

TEST(RenderOptions, DefaultsToEveryFrameAndNoSeed) {
  const auto parsed = ParseRenderOptions({"velorin", "--size", "1x1", "--frames", "1", "--out", "x"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->every, 1);
  EXPECT_FALSE(parsed.options->seed);
}

// Apart from the empty list, each row departs in one respect from a line that parses: velorin
// --size 8x8 --frames 1 --out d. So a row that is wrongly accepted points at one rule. The second
// --size is refused although 9x9 is a valid size by itself, and the seed 18446744073709551616 is
// one past the largest.
TEST(RenderOptions, RefusesMalformedArguments) {
  const std::vector<Arguments> refused = {
      {},
      {"starfield", "--size", "8x8", "--frames", "1", "--out", "d"},
      {"velorin", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "8x8", "--out", "d"},
      {"velorin", "--size", "8x8", "--frames", "1"},
      {"velorin", "--size", "0x8", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "8x0", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "16385x8", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "8x16385", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "8", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "8x", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "x8", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "-8x8", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "+8x8", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "8x8x8", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "8.5x8", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "99999999999x8", "--frames", "1", "--out", "d"},
      {"velorin", "--size", "8x8", "--frames", "0", "--out", "d"},
      {"velorin", "--size", "8x8", "--frames", "ten", "--out", "d"},
      {"velorin", "--size", "8x8", "--frames", "-1", "--out", "d"},
      {"velorin", "--size", "8x8", "--frames", "1e3", "--out", "d"},
      {"velorin", "--size", "8x8", "--frames", "1", "--out", ""},
      {"velorin", "--size", "8x8", "--frames", "1", "--out", "d", "--every"},
      {"velorin", "--size", "8x8", "--frames", "1", "--out", "d", "--every", "-1"},
      {"velorin", "--size", "8x8", "--frames", "1", "--out", "d", "--seed", "abc"},
      {"velorin", "--size", "8x8", "--frames", "1", "--out", "d", "--seed", "18446744073709551616"},
      {"velorin", "--size", "8x8", "--frames", "1", "--out", "d", "--size", "9x9"},
      {"velorin", "--size", "8x8", "--frames", "1", "--out", "d", "--colour", "red"},
      {"velorin", "--size", "8x8", "--frames", "1", "--out", "d", "extra"},
  };
  for (const Arguments& arguments : refused) {
    std::string line;
    // The quotes keep an empty argument visible in a failure message: the row with an empty --out
    // ends in ''.
    for (const auto& argument : arguments) line += "'" + argument + "' ";
    const auto parsed = ParseRenderOptions(arguments);
    EXPECT_FALSE(parsed.options) << line;
    // Missing options alone would not tell a refusal from a request for help, so the error text is
    // required too.
    EXPECT_FALSE(parsed.error.empty()) << line;
  }
}

// Help wins over what is missing: the last row has neither --frames nor --out, yet gives help.
TEST(RenderOptions, HelpInPlaceOfTheProgramOrAnOptionAsksForTheUsage) {
  const std::vector<Arguments> help = {
      {"--help"},
      {"-h"},
      {"-h", "velorin"},
      {"velorin", "--help"},
      {"plenwick", "--size", "8x8", "-h"},
  };
  for (const Arguments& arguments : help) {
    const auto parsed = ParseRenderOptions(arguments);
    EXPECT_TRUE(parsed.help) << arguments.back();
    EXPECT_FALSE(parsed.options) << arguments.back();
  }
  // As the value of an option it is only that value.
  const auto out = ParseRenderOptions({"velorin", "--size", "8x8", "--frames", "1", "--out", "-h"});
  ASSERT_TRUE(out.options) << out.error;
  EXPECT_FALSE(out.help);
  EXPECT_EQ(out.options->out_dir, "-h");
  // A complete line must leave help unset.
  EXPECT_FALSE(ParseRenderOptions({"velorin", "--size", "8x8", "--frames", "1", "--out", "d"}).help);
}

}  // namespace
