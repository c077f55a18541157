// The order in which the driver raises a form's events: scripted backend
// calls in, the log of handler calls out, one table row per rule.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/event_driver.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kTick = TickSchedule::kShortestPeriod;

// A form that writes each handler call into a log and does what the row
// asks of it: start its timer in Activate, change the interval in its first
// Timer, unload on a key.
struct Behaviour {
  int design_interval = 0;
  int activate_interval = 0;
  int first_timer_interval = 0;  // 0: the first Timer leaves the interval alone
  bool unload_on_key = false;
  bool unload_in_load = false;
};

// Built before the Form base, which keeps references to both.
struct RecordingParts {
  explicit RecordingParts(int interval) : recorded_timer(interval) {}
  FormProperties recorded_properties;
  TimerControl recorded_timer;
};

class RecordingForm final : private RecordingParts, public Form {
 public:
  explicit RecordingForm(const Behaviour& behaviour)
      : RecordingParts(behaviour.design_interval), Form(recorded_properties, recorded_timer), behaviour_(behaviour) {}

  void Load() override {
    log.push_back("Load");
    if (behaviour_.unload_in_load) Unload();
  }
  void Activate() override {
    log.push_back("Activate");
    if (behaviour_.activate_interval > 0) recorded_timer.SetInterval(behaviour_.activate_interval);
  }
  void Timer() override {
    log.push_back("Timer");
    if (timers_++ == 0 && behaviour_.first_timer_interval > 0) recorded_timer.SetInterval(behaviour_.first_timer_interval);
  }
  void KeyDown(int key_code, int /*shift*/) override {
    log.push_back("KeyDown " + std::to_string(key_code));
    if (behaviour_.unload_on_key) Unload();
  }

  std::vector<std::string> log;

 private:
  Behaviour behaviour_;
  int timers_ = 0;
};

// One backend call at a time (in milliseconds).
struct Step {
  enum Kind { Load, Shown, TickAt, Key } kind;
  double at_ms = 0;
  int key = 0;
};

struct OrderCase {
  const char* name;
  Behaviour behaviour;
  std::vector<Step> script;
  std::vector<std::string> log;
};

void Play(EventDriver& driver, const Step& step) {
  const auto now = static_cast<std::int64_t>(step.at_ms * kMs);
  switch (step.kind) {
    case Step::Load: driver.Load(now); break;
    case Step::Shown: driver.ActivateOnFirstShow(now); break;
    case Step::TickAt: driver.TickIfDue(now); break;
    case Step::Key: driver.KeyDown(step.key, 0, now); break;
  }
}

const double kT = static_cast<double>(kTick) / kMs;  // 15.625 ms

const OrderCase kOrderCases[] = {
    {"LoadBeforeTheFirstShowAndActivateOnlyOnce",
     {},
     {{Step::Load}, {Step::Shown, 1}, {Step::Shown, 2}, {Step::Shown, 50}},
     {"Load", "Activate"}},
    {"NoTimerBeforeActivateSetsTheInterval",
     {.activate_interval = 1},
     {{Step::Load}, {Step::TickAt, 100}, {Step::Shown, 200}, {Step::TickAt, 200 + kT - 0.001}, {Step::TickAt, 200 + kT}},
     {"Load", "Activate", "Timer"}},
    {"ADesignTimeIntervalTicksFromLoad",
     {.design_interval = 1},
     {{Step::Load, 0}, {Step::TickAt, kT - 0.001}, {Step::TickAt, kT}, {Step::Shown, kT + 1}, {Step::TickAt, 2 * kT}},
     {"Load", "Timer", "Activate", "Timer"}},
    {"ANewIntervalCountsFromWhenTheHandlerReturns",
     // The first Timer (at 15.625 ms) asks for 100 ms: the next tick is due
     // 100 ms after that handler, not on the old 15.625 ms beat.
     {.activate_interval = 1, .first_timer_interval = 100},
     {{Step::Load, 0}, {Step::Shown, 0}, {Step::TickAt, kT}, {Step::TickAt, 2 * kT}, {Step::TickAt, kT + 99.999},
      {Step::TickAt, kT + 100}},
     {"Load", "Activate", "Timer", "Timer"}},
    {"NothingAfterUnload",
     {.activate_interval = 1, .unload_on_key = true},
     {{Step::Load, 0}, {Step::Shown, 0}, {Step::TickAt, kT}, {Step::Key, 20, 65}, {Step::TickAt, 3 * kT},
      {Step::Key, 30, 66}, {Step::TickAt, 10 * kT}},
     {"Load", "Activate", "Timer", "KeyDown 65"}},
    {"UnloadInLoadMeansNoActivate",
     {.design_interval = 1, .unload_in_load = true},
     {{Step::Load, 0}, {Step::Shown, 1}, {Step::TickAt, 2 * kT}, {Step::Key, 40, 65}},
     {"Load"}},
};

class EventOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(EventOrder, EachScriptRaisesTheHandlersItsRowLists) {
  const OrderCase& row = GetParam();
  RecordingForm form(row.behaviour);
  EventDriver driver(form, 64, 48, 15.0);
  for (const Step& step : row.script) Play(driver, step);
  EXPECT_EQ(form.log, row.log);
}

INSTANTIATE_TEST_SUITE_P(Driver, EventOrder, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}  // namespace
