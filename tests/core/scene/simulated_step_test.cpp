/*
 * Runs real substeps on small scenes and compares the motion with values worked out by hand: free
 * fall, queued forces that cancel gravity, pinned nodes and a bar torn apart. Each test first
 * calls step(0.0, ...), which only starts the clock, so the next call has a time span to simulate.
 * Forces are queued after that first call, because it would drop them. Results are read through
 * the scene's queries, and engine fields are read or set directly where a query cannot show or
 * cause the state.
 */
#include "core/scene/scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/scene/output/exposed_faces.hpp"

#include "core/scene/scene_fixture.hpp"

namespace vossic::scene {
namespace {

using testing::add;
using testing::one_tetrahedron;
using testing::scene_with_default_material;

// The displacement after n substeps of free fall from rest under the
// implicit update v += g·dt32, x += v·dt32.
double free_fall_drop(double gravity, double dt32, double n) { return gravity * dt32 * dt32 * n * (n + 1) / 2; }

// The expected drop is -9.81 × dt² × 60 × 61 / 2, about -4.987. The continuous formula gives
// -4.905; the gap comes from updating the velocity before the position, so the test also fixes the
// integration order.
TEST(SceneStep, FreeFallOfOneObject) {
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, one_tetrahedron());
  std::vector<Vector3> start;
  ASSERT_TRUE(scene.node_positions(object, start).has_value());
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  const Result<StepReport> report = scene.step(1.0, 60, nullptr);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report, (StepReport{60, StepReason::Stepped}));

  // The substep length is rounded to single precision, and the expected values must use the same
  // rounded number.
  const double dt32 = static_cast<double>(static_cast<float>(1.0 / 60.0));
  const double drop = free_fall_drop(-9.81, dt32, 60);
  EXPECT_NEAR(drop, -4.98675052, 1e-8);
  std::vector<Vector3> positions;
  std::vector<Vector3> velocities;
  ASSERT_TRUE(scene.node_positions(object, positions).has_value());
  ASSERT_TRUE(scene.node_velocities(object, velocities).has_value());
  for (std::size_t n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    // The tolerance is relative, 1e-4 of the drop or about 0.5 mm, which is far less than the gap
    // to the continuous formula.
    EXPECT_NEAR(positions[n].y - start[n].y, drop, 1e-4 * std::abs(drop));
    // Sideways only the solver tolerance shows.
    EXPECT_NEAR(positions[n].x, start[n].x, 1e-6);
    EXPECT_NEAR(positions[n].z, start[n].z, 1e-6);
    // Slightly more than 9.81 because 1/60 rounds up in single precision: 60 × dt32 is about
    // 1.00000005.
    EXPECT_NEAR(velocities[n].y, -9.810000511, 1e-4 * 9.81);
  }

  const SceneStatistics statistics = scene.statistics();
  // One object without contacts forms one island, so each of the 60 substeps solves one system.
  EXPECT_EQ(statistics.systems_solved, 60u);
  EXPECT_EQ(statistics.islands, 1u);
  EXPECT_EQ(statistics.active_contacts, 0u);
  EXPECT_EQ(scene.engine.substep_count, 60u);
}

// Each node gets its own weight as an upward force. It stays still through six substeps only if
// the force acts in each of them, not just the first.
TEST(SceneStep, ForcesAgainstGravityHoldAnObjectForOneStep) {
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, one_tetrahedron());
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  std::vector<Vector3> start;
  std::vector<double> masses;
  ASSERT_TRUE(scene.node_positions(object, start).has_value());
  ASSERT_TRUE(scene.node_masses(object, masses).has_value());
  for (std::uint32_t n = 0; n < 4; ++n) {
    ASSERT_TRUE(scene.add_force(object, n, Vector3{0, 9.81, 0} * masses[n]).has_value());
  }

  ASSERT_TRUE(scene.step(0.1, 6, nullptr).has_value());
  std::vector<Vector3> held;
  std::vector<Vector3> velocities;
  ASSERT_TRUE(scene.node_positions(object, held).has_value());
  ASSERT_TRUE(scene.node_velocities(object, velocities).has_value());
  for (std::size_t n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_NEAR(held[n].y, start[n].y, 1e-9);
    EXPECT_NEAR(velocities[n].y, 0.0, 1e-9);
    // The engine's accumulated forces must be back to zero after the step, or they would act again
    // in the next one.
    EXPECT_EQ(scene.engine.nodes.forces[scene.engine.objects[0].nodes[n].as_size()], Vector3{});
  }

  // The forces were for that step only.
  ASSERT_TRUE(scene.step(0.2, 6, nullptr).has_value());
  ASSERT_TRUE(scene.node_velocities(object, velocities).has_value());
  // Without the forces, 0.1 s of gravity gives about -0.98; the bound of -0.9 leaves room for the
  // solver.
  for (const Vector3& v : velocities) EXPECT_LT(v.y, -0.9);
}

// A force on a node that no solve touches must still be cleared at the end of the step, or it
// would act once the node is released.
TEST(SceneStep, ForceOnAnUnsolvedNodeDoesNotOutliveItsStep) {
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, one_tetrahedron());
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  // Pinned nodes are moved kinematically, never by a solve.
  engine::Engine& engine = scene.engine;
  // The flag is set directly on the engine, so the driver has no target for these nodes and they
  // stay where they are.
  for (NodeIndex n : engine.objects[0].nodes) engine.nodes.flags[n.as_size()] |= node::DRIVEN;
  engine.mark_ring_dirty(engine.objects[0].nodes[0]);
  ASSERT_TRUE(scene.add_force(object, 0, {0, 1000, 0}).has_value());
  ASSERT_TRUE(scene.step(0.02, 2, nullptr).has_value());
  // With all four nodes driven there is nothing left to solve.
  EXPECT_EQ(engine.systems_solved, 0u);
  EXPECT_EQ(engine.nodes.forces[engine.objects[0].nodes[0].as_size()], Vector3{});

  // Released, the node falls under gravity alone.
  for (NodeIndex n : engine.objects[0].nodes) engine.nodes.flags[n.as_size()] &= ~node::DRIVEN;
  engine.mark_ring_dirty(engine.objects[0].nodes[0]);
  ASSERT_TRUE(scene.step(0.03, 1, nullptr).has_value());
  EXPECT_EQ(engine.systems_solved, 1u);
  std::vector<Vector3> velocities;
  ASSERT_TRUE(scene.node_velocities(object, velocities).has_value());
  const double dt32 = static_cast<double>(static_cast<float>(0.01));
  // The body weighs 2500 / 6, about 417 kg. A leftover force of 1000 would change its speed by
  // about 0.024 in 0.01 s, far above the tolerance of 1e-6.
  for (const Vector3& v : velocities) EXPECT_NEAR(v.y, -9.81 * dt32, 1e-6);
}

TEST(SceneStep, TearingABarApartReportsEachChangedTetrahedronOnce) {
  Scene scene;
  MaterialParameters brittle;
  // Low but not zero, because a toughness of 0.0 makes tetrahedra unbreakable.
  brittle.toughness = 1.0;
  ASSERT_TRUE(scene.add_material(brittle).has_value());
  // Three cubes give 16 nodes and 18 tetrahedra. By the fixture's numbering, nodes 0 to 3 lie on
  // the face at x = 0 and nodes 12 to 15 on the face at x = 3.
  const ObjectIndex object = add(scene, testing::bar_of_cubes(3));
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  std::vector<double> masses_before;
  ASSERT_TRUE(scene.node_masses(object, masses_before).has_value());
  // Pull the two end faces of the bar apart.
  for (std::uint32_t v = 0; v < 4; ++v) ASSERT_TRUE(scene.add_force(object, v, {-1e6, 0, 0}).has_value());
  for (std::uint32_t v = 12; v < 16; ++v) ASSERT_TRUE(scene.add_force(object, v, {1e6, 0, 0}).has_value());
  ASSERT_TRUE(scene.step(0.01, 1, nullptr).has_value());

  // Fracture duplicates nodes, so more than the original 16 means that the bar really split.
  EXPECT_GT(scene.engine.objects[0].nodes.size(), 16u);
  const Result<std::span<const output::FaceEvent>> events = scene.face_events(object);
  ASSERT_TRUE(events.has_value());
  ASSERT_FALSE(events->empty());
  std::vector<output::TetrahedronState> states;
  ASSERT_TRUE(scene.tetrahedron_states(object, states).has_value());
  std::set<std::uint32_t> seen;
  for (const output::FaceEvent& event : *events) {
    SCOPED_TRACE(event.tetrahedron);
    // insert reports false for an index seen before, so a tetrahedron that changes several times
    // within the step must still give one event.
    EXPECT_TRUE(seen.insert(event.tetrahedron).second);
    // The event must carry the faces exposed at the end of the step, not those of some stage in
    // between, and the state query must agree with it.
    EXPECT_EQ(event.faces, output::exposed_faces(scene.engine, TetrahedronIndex(event.tetrahedron)));
    EXPECT_EQ(states[event.tetrahedron].flags & output::kFaceMaskBits, event.faces);
  }
  // The mark that gathers changed tetrahedra is cleared once events are written; left set, it
  // would report them again after the next step.
  for (const element::Element& element : scene.engine.elements) EXPECT_FALSE(element.has(element::FRACTURE_CHANGED));

  // Splitting moves mass between nodes but keeps the total.
  std::vector<double> masses_after;
  ASSERT_TRUE(scene.node_masses(object, masses_after).has_value());
  double before = 0.0;
  double after = 0.0;
  for (double m : masses_before) before += m;
  for (double m : masses_after) after += m;
  // Only the sums can be compared, since there are more nodes afterwards. The tolerance is
  // relative because the additions round differently.
  EXPECT_NEAR(after, before, 1e-9 * before);
}

}  // namespace
}  // namespace vossic::scene
