// The frame renderer's path: a program's window on the memory backend, at a
// fuzzed size and seed, driven by a fuzzed script of ticks, resizes (to zero
// width or height too, and to other sizes between frames), exposes of any
// rectangle and key presses. After every tick the model must be in range:
// Velorin's depths and projected positions, Plenwick's particle fields.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/memory/memory_host.h"
#include "plenwick/frm_cazimel.h"
#include "tools/render_options.h"
#include "velorin/frm_velorin.h"

namespace {

// Either side may be anything the renderer takes (1 to 16384; 0 on a
// resize), but the area is held to 4M pixels: a canvas of 16384x16384 is 1 GiB
// and a resize holds two, beyond the fuzzer's memory limit, and each input
// would take seconds. The arithmetic does not depend on the area: offsets
// are computed in size_t and areas in long long, and both sides still reach
// 16384 (16384x256, 256x16384).
constexpr long long kMaxPixels = 4LL << 20;
constexpr int kMaxSteps = 64;
constexpr int kMaxResizes = 8;
constexpr int kMaxExposes = 8;

[[noreturn]] void Fail(const char* what, int index, long long frame) {
  std::fprintf(stderr, "frame_fuzzer: %s (index %d, frame %lld)\n", what, index, frame);
  __builtin_trap();
}

struct Size {
  int width, height;
};

// Mostly small sides, which run fast; the ends and the whole range too.
int Side(FuzzedDataProvider& data, int lowest) {
  switch (data.ConsumeIntegralInRange(0, 7)) {
    case 0: return data.PickValueInArray({lowest, 1, 2, kMaxRenderSide});
    case 1: return data.ConsumeIntegralInRange(lowest, kMaxRenderSide);
    case 2: case 3: return data.ConsumeIntegralInRange(lowest, 1024);
    default: return data.ConsumeIntegralInRange(lowest, 64);
  }
}

Size AnySize(FuzzedDataProvider& data, int lowest) {
  Size size{Side(data, lowest), Side(data, lowest)};
  if (static_cast<long long>(size.width) * size.height > kMaxPixels) {
    size.height = static_cast<int>(kMaxPixels / size.width);
  }
  return size;
}

int AnyInt(FuzzedDataProvider& data) {
  switch (data.ConsumeIntegralInRange(0, 2)) {
    case 0: return data.PickValueInArray({INT_MIN, INT_MAX, 0, -1, kMaxRenderSide});
    case 1: return data.ConsumeIntegralInRange(-64, kMaxRenderSide + 64);
    default: return data.ConsumeIntegral<int>();
  }
}

// What one program's model must satisfy after every tick.
class Model {
 public:
  virtual ~Model() = default;
  virtual Form& TheForm() = 0;
  virtual bool EndsOnKey() const = 0;
  // Once, after Start.
  virtual void Started(const Size& /*size*/) {}
  virtual void SizeSeen(const Size& /*size*/) {}
  virtual void CheckTick(long long frame) = 0;
};

class VelorinModel final : public Model {
 public:
  Form& TheForm() override { return form_; }
  bool EndsOnKey() const override { return false; }
  void CheckTick(long long frame) override {
    const StarField& stars = form_.Stars();
    for (int i = 0; i < StarCount; ++i) {
      if (stars.StarZ[i] < -255 || stars.StarZ[i] > 255) Fail("StarZ outside -255..255", i, frame);
      if (stars.StarDepth[i] < 1 || stars.StarDepth[i] > 511) Fail("StarDepth outside 1..511", i, frame);
      if (stars.StarDepth[i] != stars.StarZ[i] + 256) Fail("StarDepth is not StarZ + 256", i, frame);
      if (!std::isfinite(stars.ScreenX[i]) || !std::isfinite(stars.ScreenY[i]))
        Fail("a projected position is not finite", i, frame);
    }
  }

 private:
  frmVelorin form_;
};

class PlenwickModel final : public Model {
 public:
  Form& TheForm() override { return form_; }
  bool EndsOnKey() const override { return true; }
  void Started(const Size& size) override {
    SizeSeen(size);
    loaded_ = form_.Set();
    CheckParticles(0);
  }
  void SizeSeen(const Size& size) override {
    widest_ = std::max(widest_, size.width);
    tallest_ = std::max(tallest_, size.height);
  }
  void CheckTick(long long frame) override { CheckParticles(frame); }

 private:
  void CheckParticles(long long frame) {
    for (int i = 0; i < ParticleCount; ++i) {
      const Particle& particle = form_.Set().Particles[static_cast<std::size_t>(i)];
      if (particle.Size < 1 || particle.Size > 6) Fail("Size outside 1..6", i, frame);
      if (particle.Speed < 1 || particle.Speed > 26) Fail("Speed outside 1..26", i, frame);
      if (particle.X < 1 || particle.X > widest_ + 1) Fail("X outside 1..widest + 1", i, frame);
      // Y starts within 1..height + 1 and steps to (Y mod height) + Speed.
      if (particle.Y < 1 || particle.Y > tallest_ + 26) Fail("Y outside 1..tallest + 26", i, frame);
      for (const int component : {RedOf(particle.Color), GreenOf(particle.Color), BlueOf(particle.Color)}) {
        if (component < 1 || component > 255) Fail("a colour component outside 1..255", i, frame);
      }
      const Particle& first = loaded_.Particles[static_cast<std::size_t>(i)];
      if (particle.Size != first.Size || particle.Color != first.Color) Fail("Size or Color changed after load", i, frame);
    }
  }

  frmCazimel form_;
  ParticleSet loaded_;
  int widest_ = 0;
  int tallest_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  std::unique_ptr<Model> model;
  if (data.ConsumeBool()) {
    model = std::make_unique<VelorinModel>();
  } else {
    model = std::make_unique<PlenwickModel>();
  }
  const Size start = AnySize(data, 1);
  MemoryHost host(model->TheForm(), start.width, start.height);
  host.Window().random.ReplaceClockSeed(data.ConsumeIntegral<std::uint64_t>());
  host.Start();
  model->Started(start);
  Size current = start;

  long long frame = 0;
  int resizes = 0, exposes = 0;
  bool key_pressed = false;
  for (int step = 0; step < kMaxSteps && data.remaining_bytes() > 0; ++step) {
    switch (data.ConsumeIntegralInRange(0, 5)) {
      case 0:
      case 1: {
        const int ticks = data.ConsumeIntegralInRange(1, 64);
        for (int i = 0; i < ticks; ++i) {
          const bool ticked = host.Tick();
          const bool ended = key_pressed && model->EndsOnKey();
          if (ticked == ended) Fail(ended ? "the window ticked after a key ended it" : "the timer stopped", -1, frame);
          if (!ticked) break;
          ++frame;
          model->CheckTick(frame);
          if (data.ConsumeBool() && host.WantsPresent()) host.TakeFrame();
        }
        break;
      }
      case 2: {
        if (resizes++ >= kMaxResizes) break;
        // A run that has ended (Plenwick after its key) takes no new size:
        // nothing is drawn again. One that goes on takes every size.
        const bool ended = key_pressed && model->EndsOnKey();
        const Size wanted = AnySize(data, 0);
        host.Resize(wanted.width, wanted.height);
        if (!ended) {
          current = wanted;
          model->SizeSeen(current);
        }
        if (host.TheCanvas().Width() != current.width || host.TheCanvas().Height() != current.height)
          Fail(ended ? "the canvas of an ended run took a new size" : "the canvas did not take the new size", -1, frame);
        break;
      }
      case 3: {
        if (exposes++ >= kMaxExposes) break;
        host.Expose({AnyInt(data), AnyInt(data), AnyInt(data), AnyInt(data)});
        break;
      }
      case 4: {
        const int key = data.ConsumeBool() ? data.ConsumeIntegralInRange(0, 255) : AnyInt(data);
        host.PressKey(key, data.ConsumeIntegralInRange(0, 7));
        key_pressed = true;
        if (host.Unloaded() != model->EndsOnKey()) Fail("a key press did the wrong thing to the window", -1, frame);
        break;
      }
      default: {
        if (host.WantsPresent()) host.TakeFrame();
        if (host.WantsPresent()) Fail("the canvas still wants showing after it was shown", -1, frame);
        break;
      }
    }
  }
  return 0;
}
