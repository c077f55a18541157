#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/form/timer_control.h"
#include "platform/kit/runner.h"

namespace {

// A timer that never ticks, made before the form that refers to it.
struct StillTimer {
  TimerControl timer{0, false};
};

// A form that counts its events.
class CountingForm final : private StillTimer, public Form {
 public:
  CountingForm() : Form(Table(), timer) {}
  void Load() override { ++loads; }
  void Activate() override { ++activations; }
  int loads = 0;
  int activations = 0;

 private:
  static const FormProperties& Table() {
    static const FormProperties properties{};
    return properties;
  }
};

// A port that shows windows when told and records what the runner asked.
class RecordingPort final : public RunnerPort {
 public:
  std::int64_t Now() const override { return 0; }
  void Show(std::size_t window) override { shown.push_back(window); }
  void Wait(std::optional<std::int64_t> /*deadline*/) override {}
  void Deliver(Runner& /*runner*/) override {}
  void Present(std::size_t /*window*/, const Canvas& /*canvas*/, const std::vector<PixelRect>& /*rects*/) override {}
  std::vector<std::size_t> shown;
};

// Windows added before the start are loaded and shown by Start; one added
// afterwards (a saver's output plugged in) at once, and it is painted and
// activated once on screen like the others.
TEST(Runner, AWindowAddedWhileRunningIsLoadedAndShownAtOnce) {
  RecordingPort port;
  Runner runner(port);
  CountingForm first, second, third;
  runner.AddWindow(first, 40, 30, 15.0);
  EXPECT_EQ(first.loads, 0);
  EXPECT_TRUE(port.shown.empty());
  ASSERT_TRUE(runner.Start());
  EXPECT_EQ(first.loads, 1);
  EXPECT_EQ(port.shown, (std::vector<std::size_t>{0}));

  EXPECT_EQ(runner.AddWindow(second, 20, 10, 15.0), 1u);
  EXPECT_EQ(second.loads, 1);
  EXPECT_EQ(port.shown, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(second.activations, 0);
  runner.OnScreen(1);
  EXPECT_EQ(second.activations, 1);
  EXPECT_EQ(first.activations, 0);

  // Once the run has ended nothing more is shown.
  runner.End(0);
  runner.AddWindow(third, 20, 10, 15.0);
  EXPECT_EQ(third.loads, 0);
  EXPECT_EQ(port.shown.size(), 2u);
}

}  // namespace
