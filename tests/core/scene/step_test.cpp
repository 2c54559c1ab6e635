/*
 * Checks the bookkeeping around a step: which reason or refusal it returns, where the clock ends,
 * which queues it consumes, and how lengths are scaled on the way in and out. The first step on a
 * scene only starts the clock, so tests that need simulated time make that call first. Calls that
 * end early differ in how far they get: some leave new objects and materials queued, while a
 * substep that is too long still applies them. Engine and driver fields are read directly to tell
 * these cases apart.
 */
#include "core/scene/scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/scene/scene_fixture.hpp"

namespace vossic::scene {
namespace {

using testing::add;
using testing::one_tetrahedron;
using testing::scene_with_default_material;

// One step call and what it must give.
struct StepCall {
  double time;
  std::uint32_t substeps;
  // Empty when the call is accepted; report is compared only then.
  std::optional<ErrorKind> refusal;
  StepReport report;
  // After a refusal this is the clock left by the row before, since a refused call must not move
  // it.
  double clock_after;
  bool forces_kept;  // the force queued before the call is still queued after it
};

// The rows share one scene and run in order, so each time is measured from the clock the row above
// left behind. Moving or removing a row changes what the later ones test.
TEST(SceneStep, ReasonsAndRefusals) {
  // From 1e-320 to 0.08 in two substeps gives 0.04 each, which is simulated. From 0.16 to 0.24 in
  // one gives 0.08, which is too long, yet the clock still moves, so the last row covers just
  // 0.01. Only refusals keep the queued force; accepted calls drop it even when nothing is
  // simulated.
  const StepCall calls[] = {
      {0.0, 3, std::nullopt, {0, StepReason::ClockStarted}, 0.0, false},
      {kNaN, 3, ErrorKind::NonFiniteValue, {}, 0.0, true},
      {-1.0, 3, ErrorKind::TimeWentBackwards, {}, 0.0, true},
      {0.0, 3, std::nullopt, {0, StepReason::NoTimePassed}, 0.0, false},
      // The substep length rounds to zero in single precision: nothing can move.
      {1e-320, 1, std::nullopt, {0, StepReason::NoTimePassed}, 1e-320, false},
      // 0.04 itself is accepted.
      {0.08, 2, std::nullopt, {2, StepReason::Stepped}, 0.08, false},
      {0.16, 0, std::nullopt, {0, StepReason::NoSubsteps}, 0.16, false},
      {0.24, 1, std::nullopt, {0, StepReason::SubstepTooLong}, 0.24, false},
      {0.25, 1, std::nullopt, {1, StepReason::Stepped}, 0.25, false},
  };
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, one_tetrahedron());
  for (const StepCall& c : calls) {
    SCOPED_TRACE(c.time);
    // A refused row leaves its force queued. Without this the next row would start with two, and
    // the count at the end would be off.
    scene.driver.queued_forces.clear();
    ASSERT_TRUE(scene.add_force(object, 0, {0, 1, 0}).has_value());
    const Result<StepReport> report = scene.step(c.time, c.substeps, nullptr);
    if (c.refusal) {
      ASSERT_FALSE(report.has_value());
      EXPECT_EQ(report.error().kind(), *c.refusal);
    } else {
      ASSERT_TRUE(report.has_value());
      EXPECT_EQ(*report, c.report);
    }
    // The clock is optional, and an unset one never equals a number, so this also shows that the
    // first row set it.
    EXPECT_EQ(scene.driver.clock, c.clock_after);
    EXPECT_EQ(scene.driver.queued_forces.size(), c.forces_kept ? 1u : 0u);
  }
}

// Steps that end before simulating must leave new objects and material changes queued, or that
// work would be lost for the next real step.
TEST(SceneStep, EarlyEndsKeepTheOncePerStepWorkQueued) {
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, one_tetrahedron());
  ASSERT_TRUE(scene.set_object_material(object, materials::TetrahedronMaterials::uniform(MaterialIndex(0))).has_value());
  // The same time twice on purpose: the first call starts the clock, the second finds that no time
  // has passed.
  for (double time : {0.0, 0.0}) {
    ASSERT_TRUE(scene.step(time, 1, nullptr).has_value());
    EXPECT_EQ(scene.driver.new_objects.size(), 1u);
    EXPECT_EQ(scene.driver.pending_materials.size(), 1u);
  }
  // Time passes here, but with zero substeps the step again ends before the queues are handled.
  ASSERT_TRUE(scene.step(1.0, 0, nullptr).has_value());
  EXPECT_EQ(scene.driver.new_objects.size(), 1u);
}

// Unlike the other early ends, a substep that is too long is detected after the queued objects and
// materials have been processed.
TEST(SceneStep, TooLongSubstepStillAppliesQueuedMaterials) {
  Scene scene = scene_with_default_material();
  MaterialParameters dense;
  dense.density = 5000.0;
  dense.toughness = 3000.0;
  MaterialParameters unbreakable;
  unbreakable.toughness = 0.0;
  // The default material is 0, so dense becomes 1 and unbreakable becomes 2.
  ASSERT_TRUE(scene.add_material(dense).has_value());
  ASSERT_TRUE(scene.add_material(unbreakable).has_value());
  const Result<ObjectIndex> object =
      scene.add_object(one_tetrahedron(), materials::TetrahedronMaterials::uniform(MaterialIndex(2)), true, false);
  ASSERT_TRUE(object.has_value());
  // Zero toughness means unbreakable, so the switch to the dense material must turn BREAKABLE on
  // later.
  EXPECT_FALSE(scene.engine.elements[0].has(element::BREAKABLE));
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  ASSERT_TRUE(scene.set_object_material(*object, materials::TetrahedronMaterials::uniform(MaterialIndex(1))).has_value());

  // 0.08 in a single substep is twice the accepted 0.04.
  const Result<StepReport> report = scene.step(0.08, 1, nullptr);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report, (StepReport{0, StepReason::SubstepTooLong}));
  EXPECT_EQ(scene.driver.clock, 0.08);
  EXPECT_TRUE(scene.driver.new_objects.empty());
  EXPECT_TRUE(scene.driver.pending_materials.empty());
  const element::Element& element = scene.engine.elements[0];
  EXPECT_EQ(element.material, MaterialIndex(1));
  // Mass is density times volume, and the fixture's tetrahedron has a volume of 1/6. That gives
  // 5000 / 6, of which each of the four nodes carries a quarter, 5000 / 24.
  EXPECT_DOUBLE_EQ(element.mass, 5000.0 / 6.0);
  EXPECT_TRUE(element.has(element::BREAKABLE));
  std::vector<double> masses;
  ASSERT_TRUE(scene.node_masses(*object, masses).has_value());
  for (double m : masses) EXPECT_DOUBLE_EQ(m, 5000.0 / 24.0);
  for (NodeIndex n : scene.engine.objects[0].nodes) {
    // Nodes keep their own copies of the toughness and the governing material, so these have to
    // follow the new material as well as the element.
    EXPECT_EQ(scene.engine.nodes.toughness[n.as_size()], 3000.0);
    EXPECT_EQ(scene.engine.nodes.governing_materials[n.as_size()], MaterialIndex(1));
  }
  EXPECT_EQ(scene.engine.substep_count, 0u);  // nothing simulated
}

TEST(SceneStep, CancelledAfterTheFirstSubstep) {
  Scene scene = scene_with_default_material();
  add(scene, one_tetrahedron());
  ASSERT_TRUE(scene.step(2.0, 1, nullptr).has_value());
  // Already raised before the call, yet one substep still completes: the flag takes effect only
  // after a substep, so a cancelled step leaves a whole state behind.
  parallel::CancelFlag flag{1};
  const Result<StepReport> report = scene.step(2.09, 3, &flag);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report, (StepReport{1, StepReason::Cancelled}));
  // Only the finished third of the interval counts: 2.0 + 0.09 / 3 = 2.03. The comparison is
  // exact, so the clock must be computed in this same form.
  EXPECT_EQ(scene.driver.clock, 2.0 + (2.09 - 2.0) / 3.0);
  EXPECT_EQ(scene.engine.substep_count, 1u);
  EXPECT_EQ(scene.engine.systems_solved, 1u);

  // A clear flag lets every substep run.
  flag.store(0);
  // Starts from the 2.03 that the cancelled step reached, so two substeps take about 0.035 each,
  // below the accepted 0.04.
  const Result<StepReport> full = scene.step(2.1, 2, &flag);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(*full, (StepReport{2, StepReason::Stepped}));
}

// A disabled object is left out of the solve, so its force has to be discarded with the step.
// Kept, such forces would add up and act together once the object is enabled.
TEST(SceneStep, ForceOnADisabledObjectIsDroppedAndNeverPilesUp) {
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, one_tetrahedron(), true);
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  ASSERT_TRUE(scene.add_force(object, 0, {0, 100, 0}).has_value());
  ASSERT_TRUE(scene.step(0.1, 2, nullptr).has_value());
  EXPECT_EQ(scene.engine.nodes.forces[0], Vector3{});
  // Not even gravity has acted on the disabled object.
  EXPECT_EQ(scene.engine.nodes.velocities[0], Vector3{});
  EXPECT_EQ(scene.statistics().systems_solved, 0u);
}

// Stored lengths are the caller's lengths times the scale, and answers are divided by the scale in
// force when the query is made.
TEST(SceneScale, LengthsConvertedOnTheWayInAndOut) {
  Scene scene = scene_with_default_material();
  ASSERT_TRUE(scene.set_scale(2.0).has_value());
  const ObjectIndex object = add(scene, one_tetrahedron());
  EXPECT_EQ(scene.engine.nodes.positions[1], (Vector3{2, 0, 0}));
  std::vector<Vector3> positions;
  ASSERT_TRUE(scene.node_positions(object, positions).has_value());
  EXPECT_EQ(positions[1], (Vector3{1, 0, 0}));
  std::vector<double> masses;
  ASSERT_TRUE(scene.node_masses(object, masses).has_value());
  // Masses come from the stored (scaled) volume and leave unconverted: 2³ × 2500 / 6 / 4.
  EXPECT_DOUBLE_EQ(masses[0], 8.0 * 2500.0 / 24.0);

  // A force is stored as given.
  ASSERT_TRUE(scene.add_force(object, 0, {0, 3, 0}).has_value());
  EXPECT_EQ(scene.driver.queued_forces[0].force, (Vector3{0, 3, 0}));

  // Changing the scale converts nothing stored, only later answers.
  ASSERT_TRUE(scene.set_scale(4.0).has_value());
  EXPECT_EQ(scene.engine.nodes.positions[1], (Vector3{2, 0, 0}));
  ASSERT_TRUE(scene.node_positions(object, positions).has_value());
  // Stored as 2 and now divided by 4, so the answer is half the coordinate originally passed in.
  EXPECT_EQ(positions[1], (Vector3{0.5, 0, 0}));
  std::vector<output::TetrahedronState> states;
  ASSERT_TRUE(scene.tetrahedron_states(object, states).has_value());
  EXPECT_EQ(states[0].corners[1], (Vector3{0.5, 0, 0}));
  std::vector<double> same_masses;
  ASSERT_TRUE(scene.node_masses(object, same_masses).has_value());
  // The comparison is exact because masses do not depend on the scale at query time.
  EXPECT_EQ(same_masses, masses);

  // Velocities leave divided by the scale too.
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  ASSERT_TRUE(scene.step(0.01, 1, nullptr).has_value());
  std::vector<Vector3> velocities;
  ASSERT_TRUE(scene.node_velocities(object, velocities).has_value());
  // 0.25 is 1 / 4 for the present scale. Being a power of two it adds no rounding, so exact
  // equality holds.
  EXPECT_EQ(velocities[0].y, scene.engine.nodes.velocities[scene.engine.objects[0].nodes[0].as_size()].y * 0.25);
}

}  // namespace
}  // namespace vossic::scene
