#include <gtest/gtest.h>

#include <cstdint>

#include "platform/kit/tick_schedule.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kPeriod = TickSchedule::kShortestPeriod;

// Polls the schedule on a virtual clock every `poll` ns from `from` to `to`
// and counts the ticks it hands out.
int CountTicks(TickSchedule& schedule, std::int64_t from, std::int64_t to, std::int64_t poll) {
  int ticks = 0;
  for (std::int64_t now = from; now <= to; now += poll) ticks += schedule.TakeDueTick(now) ? 1 : 0;
  return ticks;
}

TEST(TickSchedule, IntervalZeroNeverTicks) {
  TickSchedule schedule;
  schedule.Start(0, 0);
  EXPECT_FALSE(schedule.Running());
  EXPECT_EQ(CountTicks(schedule, 0, 1000 * kMs, kMs), 0);
}

TEST(TickSchedule, ShortIntervalsTickAtMost64TimesASecond) {
  for (int interval : {1, 5, 15}) {
    TickSchedule schedule;
    schedule.Start(0, interval);
    EXPECT_EQ(schedule.NextTick(), kPeriod) << interval;
    EXPECT_EQ(CountTicks(schedule, 0, 1'000 * kMs, 100'000), 64) << interval;
  }
}

TEST(TickSchedule, LongerIntervalsKeepTheirOwnPeriod) {
  TickSchedule schedule;
  schedule.Start(0, 100);
  EXPECT_EQ(CountTicks(schedule, 0, 1'000 * kMs, kMs), 10);
}

TEST(TickSchedule, LateWakeUpsDoNotDriftOverMinutes) {
  // A wait that always ends 3 ms after the deadline: the ticks still keep
  // the absolute schedule, 64 a second over ten minutes.
  TickSchedule schedule;
  schedule.Start(0, 1);
  int ticks = 0;
  const std::int64_t end = 600'000 * kMs;
  while (schedule.NextTick() <= end) {
    ticks += schedule.TakeDueTick(schedule.NextTick() + 3 * kMs) ? 1 : 0;
  }
  EXPECT_EQ(ticks, 600 * 64);
}

TEST(TickSchedule, AMissedStretchGivesOneTickThenResynchronises) {
  TickSchedule schedule;
  schedule.Start(0, 1);
  ASSERT_TRUE(schedule.TakeDueTick(kPeriod));
  // Asleep for five seconds (a suspend): one tick, not 320 to catch up.
  const std::int64_t wake = 5'000 * kMs;
  EXPECT_TRUE(schedule.TakeDueTick(wake));
  EXPECT_FALSE(schedule.TakeDueTick(wake));
  EXPECT_EQ(schedule.NextTick(), wake + kPeriod);
}

TEST(TickSchedule, ASingleLateTickIsDeliveredOnceAndKeepsTheSchedule) {
  TickSchedule schedule;
  schedule.Start(0, 1);
  // Half a period late: delivered, and the next deadline stays on the grid.
  EXPECT_TRUE(schedule.TakeDueTick(kPeriod + kPeriod / 2));
  EXPECT_EQ(schedule.NextTick(), 2 * kPeriod);
  EXPECT_FALSE(schedule.TakeDueTick(2 * kPeriod - 1));
  EXPECT_TRUE(schedule.TakeDueTick(2 * kPeriod));
}

TEST(TickSchedule, RestartingCountsFromTheRestart) {
  TickSchedule schedule;
  schedule.Start(0, 1);
  schedule.Start(7 * kMs, 1);
  EXPECT_FALSE(schedule.TakeDueTick(kPeriod));
  EXPECT_TRUE(schedule.TakeDueTick(7 * kMs + kPeriod));
}

}  // namespace
