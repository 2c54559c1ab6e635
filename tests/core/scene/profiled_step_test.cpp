#include <gtest/gtest.h>

#include <chrono>

#include "core/profile/profile.hpp"
#include "core/scene/scene.hpp"
#include "core/scene/scene_fixture.hpp"

namespace vossic::scene {
namespace {

using testing::add;
using testing::bar_of_cubes;
using testing::scene_with_default_material;

// A profiled step records every substep stage once per substep, the solves
// the engine counts, and stage times that add up to the substeps' time,
// which lies within the step's time as the caller measures it.
TEST(ProfiledStep, RecordFillsAndSumsToTheStepTime) {
  Scene scene = scene_with_default_material();
  add(scene, bar_of_cubes(4));
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  ASSERT_TRUE(scene.step(0.1, 5, nullptr).has_value());
  const SceneStatistics before = scene.statistics();

  profile::Profile record;
  scene.engine.profile = &record;
  constexpr std::uint32_t kSubsteps = 10;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(scene.step(0.2, kSubsteps, nullptr).has_value());
  const double step_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  scene.engine.profile = nullptr;
  const SceneStatistics after = scene.statistics();
  const profile::Profile recorded = record;
  ASSERT_TRUE(scene.step(0.3, 5, nullptr).has_value());
  EXPECT_EQ(record.stages.size(), recorded.stages.size());  // unprofiled steps record nothing
  EXPECT_EQ(record.stage(engine::kSubstepStage)->count, kSubsteps);

  const profile::Stage* whole = record.stage(engine::kSubstepStage);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->count, kSubsteps);
  EXPECT_LE(whole->seconds, step_seconds);
  double laps = 0.0;
  for (const profile::Stage& stage : record.stages) {
    // The solve's own stages and its parts' thread times lie within its lap.
    if (stage.name == engine::kSubstepStage || stage.name.find(':') != std::string_view::npos) continue;
    SCOPED_TRACE(stage.name);
    EXPECT_EQ(stage.count, kSubsteps);
    laps += stage.seconds;
  }
  EXPECT_LE(laps, whole->seconds);
  // Only the clock's own reading lies between the last lap and the whole.
  EXPECT_GT(laps, 0.9 * whole->seconds);
  EXPECT_NE(record.stage("solve"), nullptr);
  EXPECT_NE(record.stage("collision"), nullptr);
  EXPECT_NE(record.stage("solve work: conjugate gradient"), nullptr);

  const std::uint64_t solves = record.counter("solves")->value;
  EXPECT_EQ(record.counter("substeps")->value, kSubsteps);
  EXPECT_EQ(solves, kSubsteps);  // one free body, one system per substep
  EXPECT_EQ(record.counter("cg iterations")->value, after.solver_iterations - before.solver_iterations);
  EXPECT_EQ(record.counter("solve rows")->value, solves * scene.engine.nodes.size());
  EXPECT_GT(record.counter("solve blocks")->value, record.counter("solve rows")->value);
  EXPECT_EQ(record.counter("islands")->value, kSubsteps);
  // The one system is every substep's longest, solved within the lap of the
  // systems solved.
  EXPECT_EQ(record.counter("longest solve rows")->value, record.counter("solve rows")->value);
  const profile::Stage* longest = record.stage("solve work: longest system");
  ASSERT_NE(longest, nullptr);
  EXPECT_EQ(longest->count, kSubsteps);
  EXPECT_GT(longest->seconds, 0.0);
  EXPECT_LE(longest->seconds, record.stage("solve: systems solved")->seconds);
}

}  // namespace
}  // namespace vossic::scene
