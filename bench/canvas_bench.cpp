// The canvas primitives on their own, at a 1080p canvas.

#include <benchmark/benchmark.h>

#include "platform/kit/canvas.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void SubPixelCircle(benchmark::State& state) {
  Canvas canvas(kWidth, kHeight, 0);
  double x = 10.0;
  for (auto _ : state) {
    canvas.Circle(x, 500.25, 1.0 / 3.0, 0xFFFFFF);
    canvas.Circle(x, 500.25, 1.0 / 3.0, 0x000000);
    x = x > 1900.0 ? 10.0 : x + 7.3;
    if (canvas.Dirty().Count() > 200) canvas.Dirty().Clear();
  }
}
BENCHMARK(SubPixelCircle);

void SmallEllipse(benchmark::State& state) {
  Canvas canvas(kWidth, kHeight, 0);
  const int size = static_cast<int>(state.range(0));
  int x = 0;
  for (auto _ : state) {
    canvas.Ellipse(x, 300, x + size, 300 + size, 0x3366CC, 0x3366CC);
    x = x > 1900 ? 0 : x + 9;
    if (canvas.Dirty().Count() > 200) canvas.Dirty().Clear();
  }
}
BENCHMARK(SmallEllipse)->Arg(1)->Arg(6);

void BlackFillOverFiftyDiscs(benchmark::State& state) {
  Canvas canvas(kWidth, kHeight, 0);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 50; ++i) canvas.Ellipse(i * 37, i * 21, i * 37 + 6, i * 21 + 6, 0x3366CC, 0x3366CC);
    canvas.Dirty().Clear();
    state.ResumeTiming();
    canvas.FillRect(canvas.Bounds(), 0);
  }
}
BENCHMARK(BlackFillOverFiftyDiscs);

}  // namespace
