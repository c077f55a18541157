// Cost of one frame of each program on the memory backend, at three screen
// sizes: a frame should cost what it changes, not what the screen measures.

#include <benchmark/benchmark.h>

#include "platform/memory/memory_host.h"
#include "plenwick/frm_cazimel.h"
#include "velorin/frm_velorin.h"

namespace {

template <typename Window>
void Frame(benchmark::State& state) {
  Window form;
  MemoryHost host(form, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  host.Window().random.ReplaceClockSeed(1);
  host.Start();
  // Past the start-up frames, which clear the whole first picture.
  for (int i = 0; i < 50; ++i) {
    host.Tick();
    host.TakeFrame();
  }
  for (auto _ : state) {
    host.Tick();
    host.TakeFrame();
  }
  state.SetItemsProcessed(state.iterations());
}

void ScreenSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({1280, 720})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

BENCHMARK_TEMPLATE(Frame, frmVelorin)->Name("VelorinFrame")->Apply(ScreenSizes);
BENCHMARK_TEMPLATE(Frame, frmCazimel)->Name("PlenwickFrame")->Apply(ScreenSizes);

}  // namespace
