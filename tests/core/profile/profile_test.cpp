/*
 * Checks that a Profile sums times and counters by name and that a StageClock feeds its laps into
 * one. The clock tests read the record after the clock's scope has ended, so whatever its
 * destructor adds is included.
 */
#include "core/profile/profile.hpp"

#include <gtest/gtest.h>

namespace vossic::profile {
namespace {

TEST(Profile, StagesAndCountersAddUpInTheOrderFirstMet) {
  Profile record;
  // "b" comes before "a" on purpose: sorting by name would pass unnoticed otherwise.
  record.add_time("b", 2.0);
  record.add_time("a", 1.0);
  record.add_time("b", 0.5);
  record.add("rows", 3);
  record.add("rows", 4);
  ASSERT_EQ(record.stages.size(), 2u);
  EXPECT_EQ(record.stages[0].name, "b");
  EXPECT_DOUBLE_EQ(record.stages[0].seconds, 2.5);
  EXPECT_EQ(record.stages[0].count, 2u);
  EXPECT_EQ(record.stage("a")->count, 1u);
  EXPECT_EQ(record.counter("rows")->value, 7u);
  EXPECT_EQ(record.stage("c"), nullptr);
  EXPECT_EQ(record.counter("c"), nullptr);

  Profile other;
  other.add_time("c", 1.0);
  other.add_time("a", 1.0);
  other.add("rows", 1);
  // "a" exists and grows to 1.0 + 1.0 = 2.0 with count 2; "c" is new and goes to the end.
  record.merge(other);
  ASSERT_EQ(record.stages.size(), 3u);
  EXPECT_EQ(record.stages[2].name, "c");
  EXPECT_DOUBLE_EQ(record.stage("a")->seconds, 2.0);
  EXPECT_EQ(record.stage("a")->count, 2u);
  EXPECT_EQ(record.counter("rows")->value, 8u);

  record.clear();
  EXPECT_TRUE(record.stages.empty());
  EXPECT_TRUE(record.counters.empty());
}

TEST(StageClock, LapsAddUpToTheWholeAndStopOnce) {
  Profile record;
  {
    StageClock clock(&record, "whole");
    clock.lap("first");
    clock.lap("second");
    clock.lap("first");
    clock.stop();
    clock.lap("late");
  }
  ASSERT_EQ(record.stages.size(), 3u);
  EXPECT_EQ(record.stage("first")->count, 2u);
  EXPECT_EQ(record.stage("whole")->count, 1u);
  EXPECT_EQ(record.stage("late"), nullptr);
  // Not equal, because the time between the last lap and the stop belongs to the whole only.
  EXPECT_LE(record.stage("first")->seconds + record.stage("second")->seconds, record.stage("whole")->seconds);
}

TEST(StageClock, WithoutSinkOrWholeRecordsNoWhole) {
  StageClock idle(nullptr, "whole");
  idle.lap("stage");
  Profile record;
  {
    StageClock clock(&record, {});
    clock.lap("stage");
  }
  ASSERT_EQ(record.stages.size(), 1u);
  EXPECT_EQ(record.stages[0].name, "stage");
}

}  // namespace
}  // namespace vossic::profile
