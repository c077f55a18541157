// Finds which tick of a program's picture a screenshot of a real window shows,
// by running the same window on the memory backend and comparing every pixel
// after each tick. A match shows that the real window shows the program's own
// pixels: the same arithmetic, the same size, nothing lost on the way.
//
//   frame_match velorin WIDTH HEIGHT RGB_FILE [--frame L,T,R,B] [--twips T] [--drawn-at WxH] [--bits 565]
//   frame_match plenwick WIDTH HEIGHT RGB_FILE (--seed S | --pid PID --shown-by NS --until NS) [--drawn-at WxH]
//
// RGB_FILE holds the drawing area, WIDTH x HEIGHT pixels of 3 bytes. The
// memory backend's window is WIDTH x HEIGHT too unless --drawn-at gives
// another size (its top-left WIDTH x HEIGHT is compared then): the control
// that a frame drawn for another size does not match.
//
// --bits 565: the screen had 16-bit pixels, which keep the top 5, 6 and 5
// bits of red, green and blue; both sides are compared in those bits only.
//
// Velorin's stars are the same in every run: --frame is the window manager's
// frame round the drawing area (its outer size moves the stars' centre) and
// --twips the twips per pixel. Prints "tick N".
//
// Plenwick seeds its discs from the wall clock, in nanoseconds, when its
// window loads. --seed S replays a known seed; --pid PID --shown-by NS
// --until NS finds it. The load happened after the process started (read
// from /proc, to 10 ms) and before its first frame was seen on the screen
// (--shown-by, wall-clock ns since the epoch), so every nanosecond in between
// is tried; --until is when the screenshot was taken, which bounds the ticks.
// A seed whose first discs' colours are all missing from the screenshot is
// passed over at once; any other is run on the memory backend and must match
// pixel for pixel. Prints "tick N seed S".
//
// Exits 0 on a match, 1 with "none" on none, 2 on a bad command line.

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "common/random.h"
#include "common/rounding.h"
#include "platform/memory/memory_host.h"
#include "plenwick/frm_cazimel.h"
#include "velorin/frm_velorin.h"

namespace {

struct Shot {
  // The bits of a 0x00RRGGBB pixel the screen kept.
  std::uint32_t kept = 0xFFFFFF;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, as the canvas holds them
};

struct Options {
  std::string program;
  Shot shot;
  int drawn_width = 0;
  int drawn_height = 0;
  WindowFrame frame;
  double twips = MemoryHost::kDefaultTwipsPerPixel;
  std::optional<std::uint64_t> seed;
  long pid = 0;
  std::uint64_t shown_by_ns = 0;
  std::uint64_t until_ns = 0;
};

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

bool ParseSize(std::string_view text, int& width, int& height) {
  const auto x = text.find('x');
  return x != std::string_view::npos && ParseNumber(text.substr(0, x), width) &&
         ParseNumber(text.substr(x + 1), height) && width > 0 && height > 0;
}

bool ParseFrame(const std::string& text, WindowFrame& frame) {
  std::istringstream in(text);
  char c1 = 0, c2 = 0, c3 = 0;
  return static_cast<bool>(in >> frame.left >> c1 >> frame.top >> c2 >> frame.right >> c3 >> frame.bottom) &&
         c1 == ',' && c2 == ',' && c3 == ',' && in.peek() == EOF;
}

bool ReadShot(const char* path, Shot& shot) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (bytes.size() != static_cast<std::size_t>(shot.width) * shot.height * 3) return false;
  shot.pixels.resize(bytes.size() / 3);
  for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
    shot.pixels[i] = (std::uint32_t{bytes[3 * i]} << 16) | (std::uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
  }
  return true;
}

// The screenshot is the top-left of the canvas, pixel for pixel.
bool Shows(const Canvas& canvas, const Shot& shot) {
  if (canvas.Width() < shot.width || canvas.Height() < shot.height) return false;
  for (int y = 0; y < shot.height; ++y) {
    if (!std::equal(canvas.Row(y), canvas.Row(y) + shot.width, shot.pixels.data() + static_cast<std::size_t>(y) * shot.width,
                    [&](std::uint32_t drawn, std::uint32_t seen) { return ((drawn ^ seen) & shot.kept) == 0; })) {
      return false;
    }
  }
  return true;
}

// Ticks the host up to `ticks` times; the first tick whose canvas the shot shows, or 0.
int FirstMatchingTick(MemoryHost& host, const Shot& shot, int ticks) {
  host.Start();
  for (int tick = 1; tick <= ticks; ++tick) {
    if (!host.Tick()) return 0;
    if (Shows(host.TheCanvas(), shot)) return tick;
  }
  return 0;
}

int MatchVelorin(const Options& options) {
  frmVelorin form;
  MemoryHost host(form, options.drawn_width, options.drawn_height, options.twips);
  host.Window().frame = options.frame;
  // The picture recurs every 511 ticks; two rounds cover every phase.
  const int tick = FirstMatchingTick(host, options.shot, 1100);
  if (tick == 0) return 0;
  std::printf("tick %d\n", tick);
  return 1;
}

// The first tick at which Plenwick's window, loaded with `seed`, shows the shot.
int PlenwickTick(const Options& options, std::uint64_t seed, int ticks) {
  frmCazimel form;
  MemoryHost host(form, options.drawn_width, options.drawn_height);
  host.Window().random.ReplaceClockSeed(seed);
  return FirstMatchingTick(host, options.shot, ticks);
}

// Ticks in the time from `seed` (a wall-clock reading in ns) to `until_ns`
// at 64 a second, with a margin for a busy machine.
int TicksBetween(std::uint64_t seed, std::uint64_t until_ns) {
  const std::uint64_t elapsed = until_ns > seed ? until_ns - seed : 0;
  return static_cast<int>(std::min<std::uint64_t>(elapsed / 15625000 + 64, 64 * 60));
}

// When the process started, in ns since the epoch, from /proc: its start in
// clock ticks since boot, and the boot time as the wall clock has it now.
std::optional<std::uint64_t> ProcessStart(long pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const auto paren = stat.rfind(')');
  if (paren == std::string::npos) return std::nullopt;
  // After the name: state is field 3, starttime field 22.
  std::istringstream fields(stat.substr(paren + 2));
  std::string field;
  for (int number = 3; number <= 22 && fields >> field; ++number) {
    if (number == 22) {
      std::uint64_t ticks = 0;
      if (!ParseNumber(field, ticks)) return std::nullopt;
      timespec real{}, boot{};
      clock_gettime(CLOCK_REALTIME, &real);
      clock_gettime(CLOCK_BOOTTIME, &boot);
      const auto ns = [](const timespec& t) { return std::uint64_t(t.tv_sec) * 1000000000u + std::uint64_t(t.tv_nsec); };
      const std::uint64_t per_tick = 1000000000u / static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
      return ns(real) - ns(boot) + ticks * per_tick;
    }
  }
  return std::nullopt;
}

// The colours of a screenshot, for the quick look at a seed: all of them, and
// which red components occur (most seeds fail on the red alone).
struct ShotColours {
  explicit ShotColours(const std::vector<std::uint32_t>& pixels) : all(pixels.begin(), pixels.end()) {
    for (const std::uint32_t pixel : all) reds[pixel >> 16] = true;
  }
  std::unordered_set<std::uint32_t> all;
  std::array<bool, 256> reds{};
};

// Whether the disc a seed gives the next particle at load has a colour the
// shot shows: the particle's fifth to seventh draws of its seven are its red,
// green and blue. Only a quick filter: every seed it lets through is decided
// by the frame match. Leaves `random` after the particle's seven draws.
bool LoadedColourShown(RandomSequence& random, const ShotColours& colours) {
  auto component = [&random]() {
    return std::min(255, RoundHalfEven(static_cast<double>(random.NextRandom()) * 255.0 + 1.0));
  };
  for (int draw = 0; draw < 4; ++draw) random.NextBits();
  const int red = component();
  if (!colours.reds[red]) {
    random.NextBits();
    random.NextBits();
    return false;
  }
  const int green = component();
  const int blue = component();
  return colours.all.count((std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | std::uint32_t(blue)) != 0;
}

// Tries every seed from `from` to `to` on all cores, in slices of 1 ms from
// the earliest, and stops at the first slice with a match.
std::optional<std::pair<std::uint64_t, int>> FindSeed(const Options& options, std::uint64_t from, std::uint64_t to) {
  const ShotColours colours(options.shot.pixels);
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  constexpr std::uint64_t kSlice = 1000000;
  for (std::uint64_t slice = from; slice <= to; slice += kSlice) {
    const std::uint64_t end = std::min(to, slice + kSlice - 1);
    std::atomic<std::uint64_t> found_seed{0};
    std::atomic<int> found_tick{0};
    std::vector<std::thread> threads;
    for (unsigned worker = 0; worker < workers; ++worker) {
      threads.emplace_back([&, worker]() {
        RandomSequence random;
        for (std::uint64_t seed = slice + worker; seed <= end && found_tick.load() == 0; seed += workers) {
          random.Seed(seed);
          // The first three discs: one of them, at least, is on screen.
          bool likely = false;
          for (int index = 0; index < 3 && !likely; ++index) likely = LoadedColourShown(random, colours);
          if (!likely) continue;
          if (const int tick = PlenwickTick(options, seed, TicksBetween(seed, options.until_ns))) {
            found_seed = seed;
            found_tick = tick;
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    if (found_tick.load() != 0) return std::make_pair(found_seed.load(), found_tick.load());
  }
  return std::nullopt;
}

int MatchPlenwick(const Options& options) {
  if (options.seed) {
    const int tick = PlenwickTick(options, *options.seed, 64 * 60);
    if (tick == 0) return 0;
    std::printf("tick %d seed %llu\n", tick, static_cast<unsigned long long>(*options.seed));
    return 1;
  }
  const auto started = ProcessStart(options.pid);
  if (!started) {
    std::fprintf(stderr, "frame_match: no process %ld to read the start of\n", options.pid);
    return -1;
  }
  // /proc counts in clock ticks (10 ms) rounded down; a little more for the
  // two clocks read one after the other.
  const std::uint64_t from = *started - 20000000;
  const std::uint64_t to = std::min(options.shown_by_ns, options.until_ns);
  const auto found = FindSeed(options, from, to);
  if (!found) return 0;
  std::printf("tick %d seed %llu\n", found->second, static_cast<unsigned long long>(found->first));
  return 1;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "frame_match: %s\n"
               "usage: frame_match velorin WIDTH HEIGHT RGB_FILE [--frame L,T,R,B] [--twips T] [--drawn-at WxH]\n"
               "       frame_match plenwick WIDTH HEIGHT RGB_FILE (--seed S | --pid PID --shown-by NS --until NS)"
               " [--drawn-at WxH]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage("too few arguments");
  Options options;
  options.program = argv[1];
  if (options.program != "velorin" && options.program != "plenwick") return Usage("the program is velorin or plenwick");
  if (!ParseNumber(std::string_view(argv[2]), options.shot.width) || !ParseNumber(std::string_view(argv[3]), options.shot.height) ||
      options.shot.width <= 0 || options.shot.height <= 0) {
    return Usage("WIDTH and HEIGHT are whole numbers above 0");
  }
  if (!ReadShot(argv[4], options.shot)) {
    std::fprintf(stderr, "frame_match: %s does not hold %dx%d RGB pixels\n", argv[4], options.shot.width, options.shot.height);
    return 2;
  }
  options.drawn_width = options.shot.width;
  options.drawn_height = options.shot.height;
  for (int i = 5; i < argc; i += 2) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return Usage((flag + " needs a value").c_str());
    const std::string value = argv[i + 1];
    bool good = false;
    if (flag == "--frame") good = ParseFrame(value, options.frame);
    else if (flag == "--twips") good = (options.twips = std::atof(value.c_str())) > 0;
    else if (flag == "--drawn-at") good = ParseSize(value, options.drawn_width, options.drawn_height);
    else if (flag == "--bits") good = value == "565" && (options.shot.kept = 0xF8FCF8) != 0;
    else if (flag == "--seed") good = ParseNumber(value, options.seed.emplace());
    else if (flag == "--pid") good = ParseNumber(value, options.pid) && options.pid > 0;
    else if (flag == "--shown-by") good = ParseNumber(value, options.shown_by_ns);
    else if (flag == "--until") good = ParseNumber(value, options.until_ns);
    else return Usage(("unknown option " + flag).c_str());
    if (!good) return Usage(("bad value for " + flag + ": " + value).c_str());
  }
  if (options.program == "plenwick" && !options.seed &&
      (options.pid == 0 || options.shown_by_ns == 0 || options.until_ns == 0)) {
    return Usage("plenwick needs --seed, or --pid, --shown-by and --until");
  }
  const int matched = options.program == "velorin" ? MatchVelorin(options) : MatchPlenwick(options);
  if (matched < 0) return 2;
  if (matched == 0) std::printf("none\n");
  return matched == 1 ? 0 : 1;
}
