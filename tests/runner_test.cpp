// The run loop's guarantees, with a scripted port: the start-up order, no
// frame drawn while the display server may read the canvas, what a window
// that is never shown does, keys, and how far a saver's pointer may drift.
// What every event means for each kind of run: run_contract_test.cpp.

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "platform/kit/runner.h"
#include "tests/canvas_pixels.h"

namespace {

constexpr std::int64_t kTick = TickSchedule::kShortestPeriod;

struct Parts {
  FormProperties properties{.back_color = 0x000000, .auto_redraw = false};
  TimerControl timer{1};
};

constexpr int kUnloadKey = 27;

// Logs its events; each Timer draws one white pixel further right; the key
// kUnloadKey unloads it.
class LoggingForm final : private Parts, public Form {
 public:
  explicit LoggingForm(std::vector<std::string>& log, bool unload_in_load = false)
      : Form(properties, timer), log_(log), unload_in_load_(unload_in_load) {}
  void Load() override {
    log_.push_back("Load");
    if (unload_in_load_) Unload();
  }
  void Activate() override { log_.push_back("Activate"); }
  void KeyDown(int key_code, int shift) override {
    log_.push_back("KeyDown " + std::to_string(key_code) + " " + std::to_string(shift));
    if (key_code == kUnloadKey) Unload();
  }
  void Timer() override {
    log_.push_back("Timer");
    Circle(static_cast<float>(15 * ticks_++), 0.0f, 1.0f, 0xFFFFFF);
  }

 private:
  std::vector<std::string>& log_;
  bool unload_in_load_;
  int ticks_ = 0;
};

// A port whose clock moves only in Wait, which shows a window on screen when
// told, and which says the server still reads the canvas while `busy`.
class ScriptedPort final : public RunnerPort {
 public:
  explicit ScriptedPort(std::vector<std::string>& log) : log_(log) {}
  std::int64_t Now() const override { return now; }
  void Show(std::size_t window) override {
    log_.push_back("Show");
    if (shows_at_once) runner->Shown(window);
  }
  void Wait(std::optional<std::int64_t> deadline) override {
    ++waits;
    now = deadline ? *deadline : now + 1'000'000'000;
    if (waits >= wait_limit) runner->Fail("waited " + std::to_string(waits) + " times");
  }
  void Deliver(Runner& /*runner*/) override {}
  bool CanDraw(std::size_t /*window*/) const override { return !busy; }
  bool FrameWaiting(std::size_t /*window*/) const override { return frame_waiting; }
  bool FrameWanted(std::size_t /*window*/) const override { return frame_wanted; }
  void Present(std::size_t /*window*/, const Canvas& /*canvas*/, const std::vector<PixelRect>& rects) override {
    log_.push_back("Present " + std::to_string(rects.size()));
    presented = rects;
  }

  Runner* runner = nullptr;
  std::int64_t now = 0;
  bool shows_at_once = true;
  bool busy = false;
  bool frame_waiting = false;
  bool frame_wanted = true;
  int waits = 0;
  int wait_limit = 3;
  std::vector<PixelRect> presented;  // the last present's rectangles

 private:
  std::vector<std::string>& log_;
};

// The runner with its drivers open to the tests, which read a window's
// running state where no event shows it.
struct InspectedRunner final : Runner {
  using Runner::Driver;
  using Runner::Runner;
};

struct ScriptedRun {
  explicit ScriptedRun(bool unload_in_load = false, RunKind kind = RunKind::Desktop)
      : form(log, unload_in_load), port(log), runner(port, kind, "scripted") {
    port.runner = &runner;
    runner.AddWindow(form, 64, 32, 15.0);
  }
  std::vector<std::string> log;
  LoggingForm form;
  std::list<LoggingForm> added;  // windows added later; they outlive the runner too
  ScriptedPort port;
  InspectedRunner runner;
};

TEST(Runner, StartsWithLoadThenShowThenThePaintedWindowAndActivate) {
  ScriptedRun run;
  EXPECT_EQ(run.runner.Run(), 1);
  EXPECT_EQ(run.runner.FailureLine(), "waited 3 times");
  // The first frame paints the whole drawing area, then each tick its dot.
  EXPECT_EQ(run.log, (std::vector<std::string>{"Load", "Show", "Activate", "Present 1", "Timer", "Present 1", "Timer",
                                               "Present 1"}));
}

TEST(Runner, AWindowThatUnloadsInLoadIsNeverShown) {
  ScriptedRun run(/*unload_in_load=*/true);
  EXPECT_EQ(run.runner.Run(), 0);
  EXPECT_EQ(run.log, (std::vector<std::string>{"Load"}));
}

TEST(Runner, AWindowNeverShownTicksUnseenAndIsPaintedWhenItIs) {
  ScriptedRun run;
  run.port.shows_at_once = false;
  ASSERT_TRUE(run.runner.Start());
  for (int tick = 0; tick < 2; ++tick) {
    run.port.Wait(run.runner.NextDeadline());
    run.runner.Step();
  }
  EXPECT_EQ(run.log, (std::vector<std::string>{"Load", "Show", "Timer", "Timer"}));
  run.log.clear();
  run.runner.Shown(0);
  run.runner.Step();
  EXPECT_EQ(run.log, (std::vector<std::string>{"Activate", "Present 1"}));
}

TEST(Runner, NothingIsDrawnWhileTheServerMayReadTheCanvas) {
  ScriptedRun run;
  ASSERT_TRUE(run.runner.Start());
  run.runner.Step();
  run.log.clear();
  const std::vector<std::uint32_t> before(run.runner.TheCanvas(0).Row(0),
                                          run.runner.TheCanvas(0).Row(0) + 64);
  run.port.busy = true;
  run.port.now += 10 * kTick;
  run.runner.Exposed(0, {0, 0, 64, 32});
  run.runner.Step();
  // No tick, no repaint, no deadline: the port's event is awaited.
  EXPECT_TRUE(run.log.empty());
  EXPECT_FALSE(run.runner.NextDeadline().has_value());
  EXPECT_EQ(std::vector<std::uint32_t>(run.runner.TheCanvas(0).Row(0),
                                       run.runner.TheCanvas(0).Row(0) + 64),
            before);
  run.port.busy = false;
  run.runner.Step();
  EXPECT_EQ(run.log, (std::vector<std::string>{"Timer", "Present 1"}));
}

// A frame the port could not show yet (no free buffer) is presented again,
// with no new rectangles, on each pass until it has gone out.
TEST(Runner, AFrameThatWaitedIsPresentedAgainWithNothingNew) {
  ScriptedRun run;
  ASSERT_TRUE(run.runner.Start());
  run.runner.Step();
  run.log.clear();
  run.runner.PresentChanges();
  EXPECT_TRUE(run.log.empty());
  run.port.frame_waiting = true;
  run.runner.PresentChanges();
  run.runner.PresentChanges();
  EXPECT_EQ(run.log, (std::vector<std::string>{"Present 0", "Present 0"}));
  run.log.clear();
  run.port.now += kTick;
  run.runner.Step();
  EXPECT_EQ(run.log, (std::vector<std::string>{"Timer", "Present 1"}));
}

// While the window system would show no frame (a compositor that has not
// answered the last frame request, one whose window is hidden) the ticks go
// on at their times and nothing is presented; its answer brings one present
// holding every dot drawn meanwhile.
TEST(Runner, TicksGoOnUnshownUntilTheWindowSystemWantsAFrame) {
  ScriptedRun run;
  ASSERT_TRUE(run.runner.Start());
  run.runner.Step();
  run.port.frame_wanted = false;
  run.port.wait_limit = 100;
  run.log.clear();
  for (int tick = 0; tick < 5; ++tick) {
    ASSERT_TRUE(run.runner.NextDeadline().has_value());
    run.port.Wait(run.runner.NextDeadline());
    run.runner.Step();
  }
  EXPECT_EQ(run.log, std::vector<std::string>(5, "Timer"));
  run.log.clear();
  run.port.frame_wanted = true;
  run.runner.PresentChanges();
  ASSERT_EQ(run.log, (std::vector<std::string>{"Present 1"}));
  for (int x = 0; x < 5; ++x) EXPECT_TRUE(Covered(run.port.presented, x, 0)) << "the dot of tick " << x;
}

// A window added once the run has started (a saver's output plugged in) is
// loaded and shown at once, then painted and activated like the first; one
// added after the end is neither.
TEST(Runner, AWindowAddedWhileRunningIsLoadedAndShownAtOnce) {
  ScriptedRun run;
  ASSERT_TRUE(run.runner.Start());
  run.runner.Step();
  run.log.clear();
  EXPECT_EQ(run.runner.AddWindow(run.added.emplace_back(run.log), 32, 16, 15.0), 1u);
  EXPECT_EQ(run.log, (std::vector<std::string>{"Load", "Show", "Activate"}));
  EXPECT_TRUE(run.runner.IsOnScreen(1));
  run.runner.EndSignal();
  run.log.clear();
  EXPECT_FALSE(run.runner.AddWindow(run.added.emplace_back(run.log), 32, 16, 15.0).has_value());
  EXPECT_TRUE(run.log.empty());
}

// A key held when the focus arrived is no press until released; a form that
// unloads in KeyDown ends the run at once, and nothing reaches it after.
TEST(Runner, KeysReachTheFormAndAnUnloadInKeyDownEndsTheRun) {
  ScriptedRun run;
  ASSERT_TRUE(run.runner.Start());
  run.log.clear();
  run.runner.FocusGained(0, {16, kUnloadKey});
  run.runner.KeyDown(0, kUnloadKey, 1);
  run.runner.KeyDown(0, 65, 2);
  EXPECT_FALSE(run.runner.Ended());
  run.runner.KeyUp(0, kUnloadKey);
  run.runner.KeyDown(0, kUnloadKey, 4);
  EXPECT_TRUE(run.runner.Ended());
  run.runner.KeyDown(0, 66, 0);
  run.port.now += 10 * kTick;
  run.runner.Step();
  EXPECT_EQ(run.log, (std::vector<std::string>{"KeyDown 65 2", "KeyDown 27 4"}));
}

// The lit pixels of a canvas, as (x, y), row by row.
std::vector<std::pair<int, int>> LitPixels(const Canvas& canvas) {
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.ColorAt(x, y) != 0) lit.emplace_back(x, y);
  return lit;
}

// A new scale or DPI is a new drawing area: the form's dots in twips fall on
// other pixels now, so the canvas is painted whole in BackColor (once it may
// be drawn) and the next tick's dot is all there is, at its new pixel; the
// whole area goes out with that present. A size granted with it changes
// nothing of that; the same scale said again (each configure) keeps the
// picture.
TEST(Runner, ANewScaleRepaintsTheWholeCanvasBeforeTheNextTick) {
  struct Case {
    const char* name;
    double twips;
    int width;  // the size granted with it; 0: none
    int height;
    bool busy;  // the server still reads the canvas when the scale changes
    std::vector<std::pair<int, int>> lit;
  };
  // Three ticks at 15 twips a pixel light x = 0, 1, 2; the fourth dot is at
  // 45 twips, x = 3 at 15, 6 at 7.5, 2 at 20 (rounded down).
  const Case cases[] = {
      {"twice the pixels, same size (a DPI change)", 7.5, 0, 0, false, {{6, 0}}},
      {"twice the pixels and twice the size (scale 1 to 2)", 7.5, 128, 64, false, {{6, 0}}},
      {"fewer pixels (scale 1 to 0.75)", 20.0, 48, 24, false, {{2, 0}}},
      {"while the server reads the canvas", 7.5, 128, 64, true, {{6, 0}}},
      {"the same scale said again", 15.0, 0, 0, false, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRun run;
    ASSERT_TRUE(run.runner.Start());
    for (int tick = 0; tick < 3; ++tick) {
      run.port.now += kTick;
      run.runner.Step();
    }
    const Canvas& canvas = run.runner.TheCanvas(0);
    ASSERT_EQ(LitPixels(canvas), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
    run.port.busy = c.busy;
    run.runner.TwipsPerPixelChanged(0, c.twips);
    if (c.width > 0) run.runner.SizeGranted(0, c.width, c.height);
    if (c.busy) {
      // Nothing drawn into a canvas the server reads, the old dots included.
      run.port.now += kTick;
      run.runner.Step();
      EXPECT_EQ(LitPixels(canvas).size(), 3u);
      run.port.busy = false;
    }
    EXPECT_EQ(run.runner.Driver(0).Window().TwipsPerPixel(), c.twips);
    run.port.now += kTick;
    run.runner.Step();
    EXPECT_EQ(LitPixels(canvas), c.lit);
    const bool repainted = c.twips != 15.0 || c.width > 0;
    EXPECT_EQ(Covered(run.port.presented, 0, 0) && Covered(run.port.presented, canvas.Width() - 1, canvas.Height() - 1),
              repainted);
  }
}

// How far the pointer of a saver that shows itself may drift: more than
// Runner::kPointerSlack pixels in a straight line from where it was first
// seen in that window ends it; each window counts from its own first sight
// (its coordinates are its own).
TEST(Runner, ASaverEndsOnceThePointerMovedAwayFromWhereItWasFirstSeen) {
  struct Move {
    std::size_t window;
    double x;
    double y;
  };
  struct Case {
    const char* name;
    std::vector<Move> moves;
    bool ends;
  };
  const Case cases[] = {
      {"the first position seen", {{0, 500, 500}}, false},
      {"2 px away", {{0, 10, 10}, {0, 12, 8}}, false},
      {"4 px along a diagonal", {{0, 10, 10}, {0, 12.8, 7.2}}, false},
      {"3 across and 4 down", {{0, 10, 10}, {0, 13, 14}}, true},
      {"5 px across", {{0, 10, 10}, {0, 15, 10}}, true},
      {"5 px up", {{0, 10, 10}, {0, 10, 5}}, true},
      {"small steps adding up", {{0, 10, 10}, {0, 12, 10}, {0, 14, 10}, {0, 16, 10}}, true},
      {"back where it started", {{0, 10, 10}, {0, 13, 10}, {0, 10, 10}}, false},
      {"first seen in the other window, far off", {{0, 10, 10}, {1, 900, 700}, {1, 902, 701}}, false},
      {"a move in the other window", {{0, 10, 10}, {1, 900, 700}, {1, 895, 700}}, true},
  };
  for (const Case& c : cases) {
    ScriptedRun run(false, RunKind::SaverShowingItself);
    run.runner.AddWindow(run.added.emplace_back(run.log), 32, 16, 15.0);
    ASSERT_TRUE(run.runner.Start());
    for (const Move& move : c.moves) run.runner.PointerMoved(move.window, move.x, move.y);
    EXPECT_EQ(run.runner.Ended(), c.ends) << c.name;
    if (c.ends) {
      EXPECT_EQ(run.runner.ExitStatus(), 0) << c.name;
    }
  }
}

}  // namespace
