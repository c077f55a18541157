// The contract every port passes: a row per event sequence, what it means for
// each kind of run (run_policy.cpp). Here a stand-in port posts each row's
// events from its Deliver, as a real port posts its window system's, and the
// run's outcome is read back from Run: its exit status and the one line it
// printed, or that it runs on, and the keys the form heard. The real ports
// play the same rows by name against a real window system
// (tests/desktop/contract_test.sh, tests/wine/windows_test.sh).

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "platform/kit/runner.h"

namespace {

struct Parts {
  FormProperties properties{.back_color = 0x000000, .auto_redraw = false};
  TimerControl timer{1};
};

// Notes the keys it hears.
class KeyForm final : private Parts, public Form {
 public:
  explicit KeyForm(std::vector<int>& keys) : Form(properties, timer), keys_(keys) {}
  void KeyDown(int key_code, int /*shift*/) override { keys_.push_back(key_code); }

 private:
  std::vector<int>& keys_;
};

// Memory that runs out, as under a low ulimit: after `lends` loans the
// canvas's allocation fails as a refused one does, without asking for any.
class RefusedMemory final : public PixelMemory {
 public:
  explicit RefusedMemory(int lends = 0) : lends_(lends) {}
  std::uint32_t* Lend(int width, int height) override {
    if (lends_-- <= 0) throw std::bad_alloc();
    lent_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return lent_.data();
  }
  void Return(std::uint32_t* /*pixels*/) override {}

 private:
  int lends_;
  std::vector<std::uint32_t> lent_;
};

using Events = void (*)(Runner&);

// Posts the row's events on its first Deliver; on its second, the run has
// outlived them and is ended as "runs on".
class PostingPort final : public RunnerPort {
 public:
  explicit PostingPort(Events events) : events_(events) {}
  std::int64_t Now() const override { return now_; }
  void Show(std::size_t window) override { runner->Shown(window); }
  void Wait(std::optional<std::int64_t> deadline) override { now_ = deadline ? *deadline : now_ + 1'000'000'000; }
  void Deliver(Runner& run) override {
    if (delivered_++ == 0) {
      events_(run);
    } else {
      ran_on = true;
      run.Fail("ran on");
    }
  }
  void Present(std::size_t /*window*/, const Canvas& /*canvas*/, const std::vector<PixelRect>& /*rects*/) override {}
  bool EndSignalWaiting() const override { return signal_waiting; }

  Runner* runner = nullptr;
  bool ran_on = false;
  bool signal_waiting = false;

 private:
  Events events_;
  std::int64_t now_ = 0;
  int delivered_ = 0;
};

constexpr int kA = 65;
constexpr int kB = 66;
constexpr int kShift = 16;

struct Row {
  const char* name;
  RunKind kind;
  Events events;
  // "runs on", or "ends <status>" and, after ": ", the line it printed.
  const char* outcome;
  std::vector<int> keys_heard = {};
  // The port has an end signal it has not posted yet.
  bool signal_waiting = false;
};

constexpr RunKind kDesktop = RunKind::Desktop;
constexpr RunKind kSaver = RunKind::SaverShowingItself;
constexpr RunKind kHosted = RunKind::SaverInHostWindow;
constexpr RunKind kPreview = RunKind::SaverInWindowsPreview;

const Row kRows[] = {
    // Keys and the focus.
    {"a key held at focus, released, pressed", kDesktop,
     [](Runner& r) { r.FocusGained(0, {kA}), r.KeyDown(0, kA, 0), r.KeyUp(0, kA), r.KeyDown(0, kA, 0); },
     "runs on", {kA}},
    {"a key held at focus, released, pressed", kSaver,
     [](Runner& r) { r.FocusGained(0, {kA}), r.KeyDown(0, kA, 0); }, "ends 0"},
    {"a key held at focus, released, pressed", kHosted,
     [](Runner& r) { r.FocusGained(0, {kA}), r.KeyDown(0, kA, 0), r.KeyUp(0, kA), r.KeyDown(0, kA, 0); }, "runs on"},
    {"a key held at focus, released, pressed", kPreview,
     [](Runner& r) { r.FocusGained(0, {kA}), r.KeyDown(0, kA, 0), r.KeyUp(0, kA), r.KeyDown(0, kA, 0); }, "runs on"},
    // Only the key held is no press: another goes through, and the held one
    // once released; one still held stays out.
    {"two keys held at focus, one released", kDesktop,
     [](Runner& r) {
       r.FocusGained(0, {kShift, kA}), r.KeyDown(0, kShift, 0), r.KeyDown(0, kShift, 0), r.KeyUp(0, kShift),
           r.KeyDown(0, kB, 0), r.KeyDown(0, kShift, 0), r.KeyDown(0, kA, 0);
     },
     "runs on", {kB, kShift}},
    {"a key held at an earlier focus, released before the next", kDesktop,
     [](Runner& r) { r.FocusGained(0, {kA}), r.KeyUp(0, kA), r.FocusGained(0, {}), r.KeyDown(0, kA, 0); }, "runs on",
     {kA}},
    // Under wine the focus may come before the key state does: only the
    // repeat flag tells the key was down before.
    {"a key held at focus, told only by its repeat, released, pressed", kDesktop,
     [](Runner& r) {
       r.FocusGained(0, {}), r.KeyDown(0, kA, 0, true), r.KeyDown(0, kA, 0, true), r.KeyUp(0, kA),
           r.KeyDown(0, kA, 0), r.KeyDown(0, kA, 0, true);
     },
     "runs on", {kA, kA}},
    {"a key without the focus", kDesktop, [](Runner& r) { r.KeyDown(0, kA, 0); }, "runs on"},
    {"a key after the focus left", kDesktop,
     [](Runner& r) { r.FocusGained(0, {}), r.KeyDown(0, kA, 0), r.FocusLost(0), r.KeyDown(0, kB, 0); }, "runs on", {kA}},
    {"the focus lost", kSaver, [](Runner& r) { r.FocusGained(0, {}), r.FocusLost(0); }, "ends 0"},
    {"the focus moving to another of its windows", kSaver,
     [](Runner& r) { r.FocusGained(0, {}), r.FocusLost(0), r.FocusGained(1, {}); }, "runs on"},
    {"the focus lost", kHosted, [](Runner& r) { r.FocusGained(0, {}), r.FocusLost(0); }, "runs on"},
    // The pointer, its buttons and the wheel.
    {"a wheel turn", kDesktop, [](Runner& r) { r.Wheel(0); }, "runs on"},
    {"a wheel turn", kSaver, [](Runner& r) { r.Wheel(0); }, "ends 0"},
    {"a wheel turn", kHosted, [](Runner& r) { r.Wheel(0); }, "runs on"},
    {"a button", kDesktop, [](Runner& r) { r.Button(0); }, "runs on"},
    {"a button", kSaver, [](Runner& r) { r.Button(1); }, "ends 0"},
    {"a button", kHosted, [](Runner& r) { r.Button(0); }, "runs on"},
    {"the pointer moved 20 px", kDesktop, [](Runner& r) { r.PointerMoved(0, 10, 10), r.PointerMoved(0, 30, 10); },
     "runs on"},
    {"the pointer moved 20 px", kSaver, [](Runner& r) { r.PointerMoved(0, 10, 10), r.PointerMoved(0, 30, 10); },
     "ends 0"},
    {"the pointer moved 20 px", kHosted, [](Runner& r) { r.PointerMoved(0, 10, 10), r.PointerMoved(0, 30, 10); },
     "runs on"},
    // What ends a run from outside.
    {"a close request", kDesktop, [](Runner& r) { r.CloseAsked(0); }, "ends 0"},
    {"a close request", kSaver, [](Runner& r) { r.CloseAsked(0); }, "ends 0"},
    {"a close request", kHosted, [](Runner& r) { r.CloseAsked(0); }, "runs on"},
    {"a close request", kPreview, [](Runner& r) { r.CloseAsked(0); }, "runs on"},
    {"the window destroyed by another client", kDesktop, [](Runner& r) { r.WindowGone(0, "0x2a"); }, "ends 0"},
    // Both windows, as every layer surface closed by the compositor.
    {"the window destroyed by another client", kSaver,
     [](Runner& r) { r.WindowGone(1, "0x2a"), r.WindowGone(0, "0x2b"); }, "ends 0"},
    {"one of its windows gone", kSaver, [](Runner& r) { r.WindowGone(1, "0x2a"); }, "runs on"},
    {"the window destroyed by another client", kHosted, [](Runner& r) { r.WindowGone(0, "0x2a"); },
     "ends 1: the window 0x2a is gone"},
    {"the window destroyed with an end signal waiting", kHosted, [](Runner& r) { r.WindowGone(0, "0x2a"); },
     "ends 0", {}, true},
    // Windows ends a preview by taking its parent away.
    {"the window destroyed by another client", kPreview, [](Runner& r) { r.WindowGone(0, "0x2a"); }, "ends 0"},
    {"SIGHUP", kPreview, [](Runner& r) { r.EndSignal(); }, "ends 0"},
    {"a button", kPreview, [](Runner& r) { r.Button(0); }, "runs on"},
    {"the focus lost", kPreview, [](Runner& r) { r.FocusGained(0, {}), r.FocusLost(0); }, "runs on"},
    {"SIGHUP", kDesktop, [](Runner& r) { r.EndSignal(); }, "ends 0"},
    {"SIGHUP", kSaver, [](Runner& r) { r.EndSignal(); }, "ends 0"},
    {"SIGHUP", kHosted, [](Runner& r) { r.EndSignal(); }, "ends 0"},
    {"the display lost", kDesktop, [](Runner& r) { r.DisplayLost("lost the display :9"); },
     "ends 1: lost the display :9"},
    {"the display lost", kHosted, [](Runner& r) { r.DisplayLost("lost the display :9"); },
     "ends 1: lost the display :9"},
    {"the display lost", kSaver, [](Runner& r) { r.DisplayLost("lost the display :9"); },
     "ends 1: lost the display :9"},
    // The server closed the connection on purpose and still runs (xkill):
    // the program was ended, nothing failed; the line says what happened.
    {"the client killed", kDesktop, [](Runner& r) { r.ClientKilled("killed by :9"); }, "ends 0: killed by :9"},
    {"the client killed", kSaver, [](Runner& r) { r.ClientKilled("killed by :9"); }, "ends 0: killed by :9"},
    {"the client killed", kHosted, [](Runner& r) { r.ClientKilled("killed by :9"); }, "ends 0: killed by :9"},
    {"the display lost after the client killed", kDesktop,
     [](Runner& r) { r.ClientKilled("killed by :9"), r.DisplayLost("lost the display :9"); }, "ends 0: killed by :9"},
    // A window whose size is granted, and whose memory is refused.
    {"a resize", kDesktop, [](Runner& r) { r.SizeGranted(0, 48, 24); }, "runs on"},
    {"a resize", kHosted, [](Runner& r) { r.SizeGranted(0, 48, 24); }, "runs on"},
    {"memory refused", kDesktop, [](Runner& r) { r.MemoryRefused(32767, 32767); },
     "ends 1: cannot make an image of 32767x32767 pixels (out of memory)"},
    {"memory refused", kSaver, [](Runner& r) { r.MemoryRefused(32767, 32767); },
     "ends 1: cannot make an image of 32767x32767 pixels (out of memory)"},
    {"memory refused", kHosted, [](Runner& r) { r.MemoryRefused(32767, 32767); },
     "ends 1: cannot make an image of 32767x32767 pixels (out of memory)"},
    {"memory refused for a window added while running", kHosted,
     [](Runner& r) {
       static std::vector<int> keys;
       static KeyForm form(keys);
       static RefusedMemory refused;
       r.AddWindow(form, 32767, 32767, 15.0, &refused);
     },
     "ends 1: cannot make an image of 32767x32767 pixels (out of memory)"},
    // Later events change nothing once the run has ended.
    {"a window gone after SIGHUP", kHosted, [](Runner& r) { r.EndSignal(), r.WindowGone(0, "0x2a"); }, "ends 0"},
    {"a key after a close request", kDesktop,
     [](Runner& r) { r.FocusGained(0, {}), r.CloseAsked(0), r.KeyDown(0, kA, 0); }, "ends 0"},
};

const char* KindName(RunKind kind) {
  switch (kind) {
    case RunKind::Desktop: return "desktop";
    case RunKind::SaverShowingItself: return "saver showing itself";
    case RunKind::SaverInHostWindow: return "saver in a host's window";
    case RunKind::SaverInWindowsPreview: return "saver in a Windows preview";
  }
  return "?";
}

// Two windows, as a saver over two monitors has: rows name either.
TEST(RunContract, EveryRowEndsAsTheTableSays) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.name) + " (" + KindName(row.kind) + ")");
    std::vector<int> keys;
    KeyForm first(keys);
    KeyForm second(keys);
    PostingPort port(row.events);
    port.signal_waiting = row.signal_waiting;
    Runner runner(port, row.kind, "contract");
    port.runner = &runner;
    ASSERT_TRUE(runner.AddWindow(first, 32, 16, 15.0).has_value());
    ASSERT_TRUE(runner.AddWindow(second, 32, 16, 15.0).has_value());
    testing::internal::CaptureStderr();
    const int status = runner.Run();
    const std::string printed = testing::internal::GetCapturedStderr();
    std::string outcome = "runs on";
    if (!port.ran_on) {
      outcome = "ends " + std::to_string(status);
      if (!printed.empty()) outcome += ": " + printed.substr(std::string("contract: ").size());
      // One line, no more.
      if (!outcome.empty() && outcome.back() == '\n') outcome.pop_back();
    }
    EXPECT_EQ(outcome, row.outcome);
    EXPECT_EQ(keys, row.keys_heard);
  }
}

// A window whose canvas cannot be had, before the run starts: the run ends
// with the one line and status 1, never with std::bad_alloc.
TEST(RunContract, AWindowWhoseMemoryIsRefusedEndsTheRunWithOneLine) {
  for (const RunKind kind : {kDesktop, kSaver, kHosted, kPreview}) {
    SCOPED_TRACE(KindName(kind));
    std::vector<int> keys;
    KeyForm form(keys);
    RefusedMemory refused;
    PostingPort port([](Runner&) {});
    Runner runner(port, kind, "contract");
    port.runner = &runner;
    EXPECT_FALSE(runner.AddWindow(form, 32767, 32767, 15.0, &refused).has_value());
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner.Run(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "contract: cannot make an image of 32767x32767 pixels (out of memory)\n");
  }
}

// A window the host grows past the memory there is: the same line, from the
// size it was to be given.
TEST(RunContract, AGrowthWhoseMemoryIsRefusedEndsTheRunWithOneLine) {
  for (const RunKind kind : {kDesktop, kSaver, kHosted, kPreview}) {
    SCOPED_TRACE(KindName(kind));
    std::vector<int> keys;
    KeyForm form(keys);
    RefusedMemory refused(/*lends=*/1);
    PostingPort port([](Runner& r) { r.SizeGranted(0, 640, 480); });
    Runner runner(port, kind, "contract");
    port.runner = &runner;
    ASSERT_TRUE(runner.AddWindow(form, 32, 16, 15.0, &refused).has_value());
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner.Run(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "contract: cannot make an image of 640x480 pixels (out of memory)\n");
    EXPECT_FALSE(port.ran_on);
  }
}

}  // namespace
