// The canvas primitives on their own, at a 1080p canvas, and the present
// plan of a star field's frame.

#include <benchmark/benchmark.h>

#include <random>

#include "platform/kit/canvas.h"
#include "platform/kit/present_plan.h"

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

// A frame of 100 dots moved (a dot erased and drawn a few pixels on: one
// changed rectangle each), planned as
// the X11 port asks (the tightest cover) or a Wayland port (a few
// rectangles).
void PlanOfHundredDotsMoved(benchmark::State& state) {
  Canvas canvas(kWidth, kHeight, 0);
  PresentPlan plan;
  plan.Resize(kWidth, kHeight);
  canvas.Dirty().Clear();
  std::mt19937 generator(3);
  std::uniform_int_distribution<int> x(0, kWidth - 8), y(0, kHeight - 8);
  for (int i = 0; i < 100; ++i) {
    const int dot_x = x(generator), dot_y = y(generator);
    canvas.SetPixel(dot_x, dot_y, 0x010101);
    canvas.SetPixel(dot_x + 3, dot_y + 2, 0xFFFFFF);
  }
  if (canvas.Dirty().Count() < 90) state.SkipWithError("the dots' changes merged: no frame of scattered dots");
  const std::size_t most = state.range(0) == 0 ? PresentPlan::kUnlimited : static_cast<std::size_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(plan.Plan(canvas.Dirty(), most).data());
}
BENCHMARK(PlanOfHundredDotsMoved)->Arg(0)->Arg(6);

}  // namespace
