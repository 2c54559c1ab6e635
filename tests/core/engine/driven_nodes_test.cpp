/*
 * Follows driven nodes through a step. take_driven_records turns the requested targets into
 * kinematic records, aim_driven_nodes gives the nodes the velocity for one substep, and
 * advance_driven_nodes moves them and clears it; throw_released hands a released node its last
 * velocity. Between aiming and advancing, the substep count goes up and the islands are updated,
 * an order the tests have to copy because motion steps and collider due steps are measured against
 * that count. The tests work on the engine directly, except the last, which goes through the
 * scene's own step.
 */
#include "core/engine/driven_nodes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "core/scene/scene.hpp"
#include "core/scene/scene_fixture.hpp"

namespace vossic::engine {
namespace {

using scene::DrivenTarget;
using scene::Scene;
using scene::StepReason;
using scene::StepReport;
using scene::testing::add;
using scene::testing::one_tetrahedron;
using scene::testing::scene_with_default_material;
using scene::testing::two_tetrahedra;

NodeIndex node(std::uint32_t n) { return NodeIndex{n}; }

// An active record carries a target and gets its velocity when it is taken; an inactive one
// carries just the velocity for the release.
DrivenRecord active(Vector3 target) { return {true, target, {}}; }
DrivenRecord inactive(Vector3 velocity) { return {false, {}, velocity}; }

bool has(const engine::Engine& engine, std::uint32_t n, std::uint32_t flag) { return engine.nodes.has(node(n), flag); }

TEST(TakeDrivenRecords, MakesKinematicRecordsInNodeOrderAndDropsReleasedRecords) {
  Scene scene = scene_with_default_material();
  add(scene, one_tetrahedron());
  engine::Engine& engine = scene.engine;
  // Builds the islands first, so that there is an island whose changed mark can be checked at the
  // end.
  engine.update_islands();
  engine.nodes.flags[1] |= node::ASLEEP;
  engine.nodes.flags[3] |= node::DRIVEN;

  std::map<NodeIndex, DrivenRecord> driven{
      {node(0), active({2, 0, 0})},
      {node(1), active({0, 0, 0})},      // at (1, 0, 0); asleep until now
      {node(2), inactive({5, 5, 5})},    // never driven: nothing happens
      {node(3), inactive({1, 2, 3})},    // driven: released with its stored velocity
  };
  const std::vector<KinematicRecord> records = take_driven_records(engine, driven, 0.5);

  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].node, node(0));
  EXPECT_EQ(records[0].start, (Vector3{0, 0, 0}));
  // Distance over interval: from x = 0 to 2 in 0.5 gives 4. Node 1 goes from x = 1 to 0 and gets
  // -2.
  EXPECT_EQ(records[0].velocity, (Vector3{4, 0, 0}));
  EXPECT_FALSE(records[0].released);
  EXPECT_EQ(records[1].node, node(1));
  EXPECT_EQ(records[1].velocity, (Vector3{-2, 0, 0}));
  EXPECT_EQ(records[2].node, node(3));
  EXPECT_EQ(records[2].start, (Vector3{0, 1, 0}));
  EXPECT_EQ(records[2].velocity, (Vector3{1, 2, 3}));
  EXPECT_TRUE(records[2].released);

  // Active records keep the velocity for a later release; inactive ones are gone.
  ASSERT_EQ(driven.size(), 2u);
  EXPECT_EQ(driven.at(node(0)).velocity, (Vector3{4, 0, 0}));
  EXPECT_TRUE(has(engine, 0, node::DRIVEN));
  EXPECT_TRUE(has(engine, 1, node::DRIVEN));
  EXPECT_FALSE(has(engine, 1, node::ASLEEP));
  EXPECT_FALSE(has(engine, 2, node::DRIVEN));
  EXPECT_FALSE(has(engine, 3, node::DRIVEN));
  EXPECT_TRUE(engine.islands.islands[0].changed);
}

// Nodes 4 to 7 belong to the second object, which is added disabled. Its records stay in the map
// untouched, even the one for node 6, which was never driven and would be dropped in an enabled
// object.
TEST(TakeDrivenRecords, RecordsOfADisabledObjectWait) {
  Scene scene = scene_with_default_material();
  add(scene, one_tetrahedron());
  add(scene, one_tetrahedron({3, 0, 0}), true);
  engine::Engine& engine = scene.engine;
  engine.nodes.flags[5] |= node::DRIVEN;
  std::map<NodeIndex, DrivenRecord> driven{
      {node(4), active({9, 9, 9})},
      {node(5), inactive({1, 0, 0})},
      {node(6), inactive({})},
  };
  EXPECT_TRUE(take_driven_records(engine, driven, 1.0).empty());
  EXPECT_EQ(driven.size(), 3u);
  EXPECT_FALSE(has(engine, 4, node::DRIVEN));
  EXPECT_TRUE(has(engine, 5, node::DRIVEN));
}

TEST(TakeDrivenRecords, ReleasesResetSplitKeysAndNewGripsMergeThem) {
  // Two tetrahedra sharing the face (1, 2, 3); node 1 is a corner of both,
  // node 0 only of the first.
  struct Case {
    const char* name;
    // Bit n stands for node n: 0b10 means that node 1 is already driven.
    std::uint32_t driven_before;                // node flags set before the step
    std::map<std::uint32_t, bool> records;      // node → active
    std::array<std::int64_t, 2> keys;           // expected; 7 and 9 before
    bool merged;                                // the two keys end up equal instead
  };
  // Fresh keys are -(index + 1), hence -1 and -2. In the third row the release of node 0 resets
  // the keys, and node 1, still driven and shared by both tetrahedra, then makes them equal again.
  // Resetting after merging would lose that. For merged rows only equality is checked, not which
  // key wins.
  const Case cases[] = {
      {"a release alone gives fresh keys", 0b01, {{0, false}}, {-1, -2}, false},
      {"a move alone keeps the keys", 0b10, {{1, true}}, {7, 9}, false},
      {"a release with a move merges the fresh keys", 0b11, {{0, false}, {1, true}}, {}, true},
      {"a new grip merges", 0b00, {{1, true}}, {}, true},
  };
  for (const Case& c : cases) {
    Scene scene = scene_with_default_material();
    add(scene, two_tetrahedra());
    engine::Engine& engine = scene.engine;
    engine.elements[0].split_key = 7;
    engine.elements[1].split_key = 9;
    for (std::uint32_t n = 0; n < 2; ++n) {
      if ((c.driven_before >> n) & 1u) engine.nodes.flags[n] |= node::DRIVEN;
    }
    std::map<NodeIndex, DrivenRecord> driven;
    for (const auto& [n, on] : c.records) driven[node(n)] = on ? active({}) : inactive({});
    take_driven_records(engine, driven, 1.0);
    if (c.merged) {
      EXPECT_EQ(engine.elements[0].split_key, engine.elements[1].split_key) << c.name;
    } else {
      EXPECT_EQ(engine.elements[0].split_key, c.keys[0]) << c.name;
      EXPECT_EQ(engine.elements[1].split_key, c.keys[1]) << c.name;
    }
  }
}

// One tetrahedron whose four nodes are driven by one translation.
struct DrivenTetrahedron {
  explicit DrivenTetrahedron(Vector3 offset, double interval) : scene(scene_with_default_material()) {
    add(scene, one_tetrahedron());
    std::map<NodeIndex, DrivenRecord> driven;
    // The targets are offsets from the current positions, so the four nodes get the same velocity,
    // offset / interval, and the tetrahedron moves without deforming.
    for (std::uint32_t n = 0; n < 4; ++n) driven[node(n)] = active(scene.engine.nodes.positions[n] + offset);
    records = take_driven_records(scene.engine, driven, interval);
  }
  // One substep of the driver's work on the driven nodes, without a solve.
  void substep(std::uint32_t k, double dt) {
    engine::Engine& engine = scene.engine;
    aim_driven_nodes(engine, records, k, dt);
    // Has to be raised before the islands are updated: an island rebuilt there takes the current
    // count as its motion step.
    engine.substep_count += 1;
    engine.update_islands();
    // The nodes advance by the step rounded to single precision, while the aim uses the double
    // value. Unless dt is exact as a float, they land slightly beside their targets.
    advance_driven_nodes(engine, static_cast<double>(static_cast<float>(dt)));
  }
  Scene scene;
  std::vector<KinematicRecord> records;
};

TEST(AimDrivenNodes, EachSubstepAimsAtItsShareOfTheWayAndTheMoveClearsTheVelocity) {
  const double dt = 0.1 / 3.0;  // not exact in single precision
  // The way of 1 is spread over four substeps, so the targets in x are 0.25, 0.5, 0.75 and 1 from
  // the start.
  DrivenTetrahedron tetrahedron({1, 0, 0}, 4 * dt);
  engine::Engine& engine = tetrahedron.scene.engine;
  for (std::uint32_t k = 1; k <= 4; ++k) {
    aim_driven_nodes(engine, tetrahedron.records, k, dt);
    for (std::uint32_t n = 0; n < 4; ++n) {
      const Vector3 target = tetrahedron.records[n].start + tetrahedron.records[n].velocity * (k * dt);
      // The velocity is taken from where the node really is, not from the previous target. Each
      // substep thus makes up for the rounding error of the one before, and the error does not add
      // up along the way.
      EXPECT_EQ(engine.nodes.velocities[n], (target - engine.nodes.positions[n]) / dt) << k;
      EXPECT_TRUE(has(engine, n, node::KINEMATIC_MOTION));
    }
    engine.substep_count += 1;
    engine.update_islands();
    advance_driven_nodes(engine, static_cast<double>(static_cast<float>(dt)));
    for (std::uint32_t n = 0; n < 4; ++n) {
      const Vector3 target = tetrahedron.records[n].start + tetrahedron.records[n].velocity * (k * dt);
      EXPECT_NEAR(engine.nodes.positions[n].x, target.x, 1e-7) << k;
      EXPECT_EQ(engine.nodes.velocities[n], Vector3{});
      EXPECT_FALSE(has(engine, n, node::KINEMATIC_MOTION));
    }
  }
  EXPECT_NEAR(engine.nodes.positions[0].x, 1.0, 1e-7);
  ASSERT_EQ(engine.islands.islands.size(), 1u);
  EXPECT_EQ(engine.islands.islands[0].state, island::STATE_DRIVEN);
  // Every moving driven node wakes its piece, so the island was rebuilt in
  // the last substep and took that substep's step as its motion step.
  EXPECT_EQ(engine.islands.islands[0].motion_step, std::optional<std::uint32_t>(4u));
}

TEST(AimDrivenNodes, ADrivenIslandRestsTwoSubstepsAfterItsLastMove) {
  // dt = 1/64 is exact in single precision, so the nodes land on their
  // targets and a step to the same targets has nothing to do.
  const double dt = 1.0 / 64.0;
  DrivenTetrahedron tetrahedron({1, 0, 0}, 2 * dt);
  engine::Engine& engine = tetrahedron.scene.engine;
  tetrahedron.substep(1, dt);
  tetrahedron.substep(2, dt);
  EXPECT_EQ(engine.nodes.positions[0], (Vector3{1, 0, 0}));
  // This reference points into the island list, which a later update may rebuild. It is used only
  // before the next substep; after that the checks index the list again.
  const island::Island& island = engine.islands.islands[0];
  EXPECT_EQ(island.motion_step, std::optional<std::uint32_t>(2u));

  // The same targets again: velocities 0, nothing moves or wakes.
  std::map<NodeIndex, DrivenRecord> driven;
  for (std::uint32_t n = 0; n < 4; ++n) driven[node(n)] = active(engine.nodes.positions[n]);
  tetrahedron.records = take_driven_records(engine, driven, 2 * dt);
  const IslandId id = island.id;
  tetrahedron.substep(1, dt);
  EXPECT_EQ(engine.islands.islands[0].id, id) << "no wake, no rebuild";
  EXPECT_FALSE(has(engine, 0, node::KINEMATIC_MOTION));
  // One substep without a move is not enough: the count is 3, the last move was at 2, and the
  // island still counts as moving.
  EXPECT_EQ(engine.islands.islands[0].motion_step, std::optional<std::uint32_t>(2u));
  // Now the count is 4, two past the last move, and the motion step is cleared.
  tetrahedron.substep(2, dt);
  EXPECT_FALSE(engine.islands.islands[0].motion_step.has_value());
  EXPECT_EQ(engine.nodes.positions[0], (Vector3{1, 0, 0}));
}

TEST(AimDrivenNodes, AMovingDrivenNodeWakesTheSleepersOfItsOwnObjectWithinTheWakeRadius) {
  struct Case {
    const char* name;
    bool own_sleeper;  // node 4 of the driven object sleeps
  };
  const Case cases[] = {
      {"a sleeper of the driven object wakes", true},
      {"no sleeper in the driven object", false},
  };
  for (const Case& c : cases) {
    Scene scene = scene_with_default_material();
    // This object has nodes 0 to 4. Nodes 0 to 3 are driven below, and node 4 is the one left to
    // be woken.
    const ObjectIndex driven_object = add(scene, two_tetrahedra());
    add(scene, one_tetrahedron({0.25, 0.25, 0.25}));  // nodes 5..8, within the radius
    engine::Engine& engine = scene.engine;
    // With the whole-object flag set, node 4 would wake whatever its distance, and the radius
    // would not be tested.
    engine.objects[driven_object.as_size()].flags &= ~object::WAKE_WHOLE;  // wakes by radius
    engine.materials[0].wake_radius = 2.0;
    if (c.own_sleeper) engine.nodes.flags[4] |= node::ASLEEP;
    for (std::uint32_t n = 5; n < 9; ++n) engine.nodes.flags[n] |= node::ASLEEP;
    std::map<NodeIndex, DrivenRecord> driven;
    for (std::uint32_t n = 0; n < 4; ++n) driven[node(n)] = active(engine.nodes.positions[n] + Vector3{0.1, 0, 0});
    const std::vector<KinematicRecord> records = take_driven_records(engine, driven, 0.1);
    // The islands must be current before the aim, because that is where moving nodes wake their
    // neighbours.
    engine.update_islands();
    aim_driven_nodes(engine, records, 1, 0.1);
    EXPECT_FALSE(has(engine, 4, node::ASLEEP)) << c.name;
    // A flood stays in its object: the other object's sleepers sleep on.
    for (std::uint32_t n = 5; n < 9; ++n) EXPECT_TRUE(has(engine, n, node::ASLEEP)) << c.name << " node " << n;
  }
}

TEST(AdvanceDrivenNodes, ADrivenIslandsColliderIsRebuiltWhenItStartsOrStopsMovingAndRefittedWhileItMoves) {
  const double dt = 1.0 / 64.0;
  Scene scene = scene_with_default_material();
  add(scene, one_tetrahedron());
  engine::Engine& engine = scene.engine;
  // Sets the flag directly, without a target, so the island starts out driven but at rest. When
  // the targets are taken later, the nodes are not new grips.
  for (std::uint32_t n = 0; n < 4; ++n) engine.nodes.flags[n] |= node::DRIVEN;
  // Reads the substep count anew at each call, so the same lambda serves before and after the
  // count goes up.
  const auto detect = [&] {
    const collision::colliders::StepInput input{engine.objects, engine.elements, dt, engine.substep_count};
    engine.colliders.detect(engine.islands, engine.nodes, input, engine.worker_pool());
  };
  engine.update_islands();
  detect();
  const IslandId resting = engine.islands.islands[0].id;
  ASSERT_NE(engine.colliders.find(resting), nullptr);
  EXPECT_FALSE(engine.colliders.find(resting)->moving);

  // Starting to move drops the resting collider.
  std::map<NodeIndex, DrivenRecord> driven;
  for (std::uint32_t n = 0; n < 4; ++n) driven[node(n)] = active(engine.nodes.positions[n] + Vector3{1, 0, 0});
  const std::vector<KinematicRecord> records = take_driven_records(engine, driven, 4 * dt);
  aim_driven_nodes(engine, records, 1, dt);
  // The collider goes already during the aim, before the islands are updated, so no resting
  // collider is left for an island that has begun to move.
  EXPECT_EQ(engine.colliders.find(resting), nullptr);

  // The next pass builds it moving; after the move it is refitted and due next step.
  engine.substep_count += 1;
  engine.update_islands();
  detect();
  // The wake made the island be rebuilt under a new id, so the earlier one no longer finds it.
  const IslandId moving = engine.islands.islands[0].id;
  ASSERT_NE(engine.colliders.find(moving), nullptr);
  EXPECT_TRUE(engine.colliders.find(moving)->moving);
  advance_driven_nodes(engine, dt);
  EXPECT_EQ(engine.colliders.find(moving)->due_step, static_cast<std::int32_t>(engine.substep_count + 1));
  // A quarter of the way of 1 is done after one of four substeps, so the lowest x moves from 0 to
  // 0.25. The bounds must already show the position after the move, not the one at detection.
  EXPECT_EQ(engine.colliders.find(moving)->bounds.minimum.x, 0.25);

  // Two substeps without a move: the island rests and the moving collider goes.
  engine.substep_count += 1;
  advance_driven_nodes(engine, dt);
  // One substep after the move the island still counts as moving, so its collider has to survive
  // this call.
  EXPECT_NE(engine.colliders.find(moving), nullptr);
  engine.substep_count += 1;
  advance_driven_nodes(engine, dt);
  EXPECT_FALSE(engine.islands.islands[0].motion_step.has_value());
  EXPECT_EQ(engine.colliders.find(moving), nullptr);
}

TEST(ThrowReleased, SetsTheReleaseVelocityAndWakesOnlyAMovingSleeper) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Vector3 current;   // node velocity before
    Vector3 release;   // the record's velocity
    bool wakes;
  };
  // Waking takes a velocity that both differs from the current one and is not zero. NaN is unequal
  // to everything, so it passes both conditions and wakes the node.
  const Case cases[] = {
      {"a new velocity wakes the sleeper", {}, {1, 0, 0}, true},
      {"the same velocity changes nothing", {1, 0, 0}, {1, 0, 0}, false},
      {"a zero velocity wakes nothing", {1, 0, 0}, {}, false},
      {"a NaN velocity counts as moving", {}, {nan, 0, 0}, true},
  };
  for (const Case& c : cases) {
    Scene scene = scene_with_default_material();
    add(scene, one_tetrahedron());
    engine::Engine& engine = scene.engine;
    for (std::uint32_t n = 0; n < 4; ++n) engine.nodes.flags[n] |= node::ASLEEP;
    // Clears the island's changed mark after the sleep flags are set. Without this, the rows that
    // expect no wake could not tell a mark made by the release from an older one.
    engine.update_islands();
    engine.nodes.velocities[0] = c.current;
    throw_released(engine, {{}, c.release, node(0), true});
    EXPECT_EQ(has(engine, 0, node::ASLEEP), !c.wakes) << c.name;
    EXPECT_EQ(engine.islands.islands[0].changed, c.wakes) << c.name;
    const Vector3 v = engine.nodes.velocities[0];
    // NaN does not compare equal to itself, so that row needs the second condition.
    EXPECT_TRUE(v == c.release || (std::isnan(v.x) && std::isnan(c.release.x))) << c.name;
  }
}

TEST(DriverStep, ASubstepTooLongOnlyThrowsTheReleasedNodes) {
  Scene scene = scene_with_default_material();
  add(scene, one_tetrahedron());
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  const DrivenTarget targets[] = {{{0, 0, 1}, 0}, {{0, 0, 1}, 1}};
  ASSERT_TRUE(scene.drive(ObjectIndex{0}, targets).has_value());
  ASSERT_TRUE(scene.step(0.01, 1, nullptr).has_value());
  // Copied now, because the record leaves the map once the node is released.
  const Vector3 release_velocity = scene.driver.driven.at(node(1)).velocity;
  // The shorter list leaves out node 1, and leaving a node out is what releases it in the next
  // step.
  ASSERT_TRUE(scene.drive(ObjectIndex{0}, std::span<const DrivenTarget>(targets, 1)).has_value());

  const Vector3 before = scene.engine.nodes.positions[0];
  // A single substep would have to cover the whole advance, which is over the limit. The refusal
  // is a normal report with a reason, not an error, and the release still takes effect.
  const Result<StepReport> report = scene.step(1.01, 1, nullptr);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->reason, StepReason::SubstepTooLong);
  EXPECT_EQ(scene.engine.nodes.velocities[1], release_velocity);
  EXPECT_FALSE(has(scene.engine, 1, node::DRIVEN));
  // The node still driven did not move.
  EXPECT_EQ(scene.engine.nodes.positions[0], before);
  EXPECT_TRUE(has(scene.engine, 0, node::DRIVEN));
}

}  // namespace
}  // namespace vossic::engine
