// The renderer's argument parser, fed arbitrary argument vectors (the input
// cut at NUL bytes). It must never crash; what it refuses carries a reason,
// what it takes for a help request names --help or -h, and what it accepts is
// a well-formed command line whose values are in range:
//   render velorin|plenwick --size WxH --frames N --out DIR [--every K] [--seed S]

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/render_options.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "render_options_fuzzer: %s\n", what);
  __builtin_trap();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

std::vector<std::string> SplitAtNul(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::string> arguments;
  if (size == 0) return arguments;
  std::string_view rest(reinterpret_cast<const char*>(bytes), size);
  for (;;) {
    const std::size_t nul = rest.find('\0');
    arguments.emplace_back(rest.substr(0, nul));
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }
  return arguments;
}

// The value given after `flag`, which an accepted command line has once.
const std::string* ValueOf(const std::vector<std::string>& arguments, std::string_view flag) {
  for (std::size_t i = 1; i + 1 < arguments.size(); i += 2)
    if (arguments[i] == flag) return &arguments[i + 1];
  return nullptr;
}

// Whether `text` is plain decimal digits (leading zeros allowed) naming `value`.
bool Names(std::string_view text, unsigned long long value) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  return text == std::to_string(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::vector<std::string> arguments = SplitAtNul(bytes, size);
  const ParsedRenderOptions parsed = ParseRenderOptions(arguments);
  if (parsed.help) {
    // A help request: --help or -h where the program or a flag stands.
    Check(!parsed.options && parsed.error.empty(), "a help request with options or a refusal");
    bool asked = false;
    for (std::size_t i = 0; i < arguments.size(); i += (i == 0 ? 1 : 2))
      asked = asked || arguments[i] == "--help" || arguments[i] == "-h";
    Check(asked, "help without --help or -h in the place of the program or a flag");
    return 0;
  }
  if (!parsed.options) {
    Check(!parsed.error.empty(), "refused without a reason");
    return 0;
  }
  Check(parsed.error.empty(), "accepted with a reason to refuse");
  const RenderOptions& options = *parsed.options;

  Check(options.program == "velorin" || options.program == "plenwick", "accepted an unknown program");
  Check(options.program == arguments[0], "the program is not the first argument");
  Check(options.width >= 1 && options.width <= kMaxRenderSide, "width outside 1..16384");
  Check(options.height >= 1 && options.height <= kMaxRenderSide, "height outside 1..16384");
  Check(options.frames >= 1, "frames below 1");
  Check(options.every >= 0, "every below 0");
  Check(!options.out_dir.empty(), "an empty output directory");

  // The program, then flag and value pairs, each flag known and given once.
  Check(arguments.size() % 2 == 1, "an argument without a value");
  const std::set<std::string_view> flags{"--size", "--frames", "--out", "--every", "--seed"};
  std::set<std::string_view> seen;
  for (std::size_t i = 1; i < arguments.size(); i += 2) {
    Check(flags.count(arguments[i]) == 1, "accepted an unknown flag");
    Check(seen.insert(arguments[i]).second, "accepted a repeated flag");
  }

  // Every value is the one given, in plain digits.
  const std::string* size_text = ValueOf(arguments, "--size");
  Check(size_text != nullptr, "accepted without --size");
  const std::size_t cross = size_text->find('x');
  Check(cross != std::string::npos && Names(std::string_view(*size_text).substr(0, cross), static_cast<unsigned>(options.width)) &&
            Names(std::string_view(*size_text).substr(cross + 1), static_cast<unsigned>(options.height)),
        "the size is not the W x H given");
  const std::string* frames_text = ValueOf(arguments, "--frames");
  Check(frames_text != nullptr && Names(*frames_text, static_cast<unsigned long long>(options.frames)), "frames is not the number given");
  const std::string* out_text = ValueOf(arguments, "--out");
  Check(out_text != nullptr && *out_text == options.out_dir, "the output directory is not the one given");
  const std::string* every_text = ValueOf(arguments, "--every");
  Check(every_text == nullptr ? options.every == 1 : Names(*every_text, static_cast<unsigned long long>(options.every)),
        "every is not the number given (or 1)");
  const std::string* seed_text = ValueOf(arguments, "--seed");
  Check((seed_text == nullptr) == !options.seed, "a seed appeared or vanished");
  if (seed_text != nullptr) Check(Names(*seed_text, *options.seed), "the seed is not the number given");
  return 0;
}
