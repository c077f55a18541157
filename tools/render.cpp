// The headless frame renderer: runs a program's window on the memory
// backend and writes the canvas after start-up and after every K-th tick.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/memory/memory_host.h"
#include "tools/png_file.h"
#include "tools/render_options.h"
#include "plenwick/frm_cazimel.h"
#include "velorin/frm_velorin.h"

namespace {

constexpr int kBadArguments = 2;
constexpr int kWriteFailed = 1;

// Returns the exit status so that main can print the reason and leave in one statement.
int Refuse(const std::string& why) {
  std::fprintf(stderr, "%s\nrender: %s\n", kRenderUsage, why.c_str());
  return kBadArguments;
}

// Any name but "velorin" gives frmCazimel, so this relies on ParseRenderOptions having let only
// the two known names through.
std::unique_ptr<Form> MakeForm(const std::string& program) {
  if (program == "velorin") return std::make_unique<frmVelorin>();
  return std::make_unique<frmCazimel>();
}

// The output directory exists (made if missing) and takes files.
std::string PrepareOutput(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // This check decides, not the result of create_directories: a directory that already exists is
  // fine, while a plain file of that name is refused.
  if (!std::filesystem::is_directory(dir, error)) return "cannot create the directory " + dir;
  // Creating a file shows that the directory is writable before any frame is rendered.
  const std::string probe = dir + "/.render-probe";
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) return "cannot write into " + dir;
  std::fclose(file);
  std::remove(probe.c_str());
  return {};
}

// Pads to six digits so names sort in frame order: 42 gives /frame-000042.png. Longer numbers
// widen the name; the 13 digits of the largest accepted frame count still fit the buffer.
std::string FramePath(const std::string& dir, long long frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06lld.png", frame);
  return dir + name;
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedRenderOptions parsed = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) {
    std::printf("%s\n", kRenderUsage);
    return 0;
  }
  if (!parsed.options) return Refuse(parsed.error);
  const RenderOptions& options = *parsed.options;

  std::unique_ptr<Form> form = MakeForm(options.program);
  if (options.every > 0) {
    if (const std::string why = PrepareOutput(options.out_dir); !why.empty()) return Refuse(why);
  }

  MemoryHost host(*form, options.width, options.height);
  // Must come before Start, so that random numbers drawn during start-up already follow the given
  // seed.
  if (options.seed) host.Window().random.ReplaceClockSeed(*options.seed);
  host.Start();

  auto write_frame = [&](long long frame) {
    // The zero test comes first because it also guards the modulo against division by zero. With
    // every at 3 and 10 frames, pictures 0, 3, 6 and 9 are written; the last frame gets no special
    // treatment.
    if (options.every == 0 || frame % options.every != 0) return true;
    if (const std::string why = WritePng(host.TheCanvas(), FramePath(options.out_dir, frame)); !why.empty()) {
      std::fprintf(stderr, "render: %s\n", why.c_str());
      return false;
    }
    return true;
  };
  if (!write_frame(0)) return kWriteFailed;
  host.TakeFrame();
  for (long long frame = 1; frame <= options.frames; ++frame) {
    host.Tick();
    if (!write_frame(frame)) return kWriteFailed;
    host.TakeFrame();
  }
  return 0;
}
