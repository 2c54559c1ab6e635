#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/engine/engine.hpp"
#include "engine_test_meshes.hpp"

namespace vossic::engine {
namespace {

using engine_test::add;
using engine_test::engine_with_material;

// The substep length the solve uses: 1/60 rounded to single precision.
const double kDt32 = static_cast<double>(static_cast<float>(1.0 / 60.0));

// One substep as the driver runs it when nothing touches.
void substep(Engine& engine, double dt32 = kDt32) {
  engine.substep_count += 1;
  engine.update_islands();
  engine.solve({}, dt32, sleep_threshold(dt32));
}

// Every node moves at dt32·g, to the accuracy the conjugate gradient stops
// at (a relative residual of 1e-6).
void expect_free_fall(const Engine& engine) {
  const Vector3 expected = engine.gravity * kDt32;
  const double tolerance = 1e-5 * expected.length();
  for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
    const Vector3& v = engine.nodes.velocities[i];
    EXPECT_NEAR(v.x, expected.x, tolerance) << "node " << i;
    EXPECT_NEAR(v.y, expected.y, tolerance) << "node " << i;
    EXPECT_NEAR(v.z, expected.z, tolerance) << "node " << i;
  }
}

TEST(EngineSolve, RestingBodiesFallFreelyForOneSubstep) {
  struct Case {
    const char* name;
    TetrahedralMesh mesh;
  };
  const Case cases[] = {
      {"one tetrahedron", engine_test::single_tetrahedron()},
      {"a block of tetrahedra", engine_test::box(2, 2, 3, 0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine = engine_with_material();
    add(engine, c.mesh);
    const std::vector<Vector3> start = engine.nodes.positions;
    substep(engine);
    expect_free_fall(engine);
    EXPECT_EQ(engine.systems_solved, 1u);
    EXPECT_GE(engine.solver_iterations, 5u);
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
      EXPECT_EQ(engine.nodes.previous_positions[i], start[i]);
      EXPECT_EQ(engine.nodes.positions[i], start[i] + engine.nodes.velocities[i] * kDt32);
      EXPECT_FALSE(engine.nodes.system_rows[i].has_value());
    }
  }
}

TEST(EngineSolve, ForcesAndPendingCorrectionsAreAppliedOnceAndCleared) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  engine.gravity = {};
  engine.update_islands();
  const std::vector<Vector3> start = engine.nodes.positions;
  engine.nodes.corrections[2] = {0.2, 0, 0};
  engine.nodes.correction_weights[2] = 2.0;
  engine.nodes.flags[2] |= node::CORRECTION_PENDING;
  engine.nodes.forces[1] = {0, 0, 5};
  engine.solve({}, kDt32, sleep_threshold(kDt32));

  EXPECT_EQ(engine.nodes.forces[1], Vector3{});
  EXPECT_FALSE(engine.nodes.has(NodeIndex{2}, node::CORRECTION_PENDING));
  EXPECT_EQ(engine.nodes.corrections[2], Vector3{});
  EXPECT_EQ(engine.nodes.correction_weights[2], 0.0);
  EXPECT_EQ(engine.nodes.positions[2], (start[2] + engine.nodes.velocities[2] * kDt32 + Vector3{0.1, 0, 0}));
  // The force pushed the body along +z as a whole.
  double momentum_z = 0.0;
  for (std::size_t i = 0; i < 4; ++i) momentum_z += engine.nodes.masses[i] * engine.nodes.velocities[i].z;
  EXPECT_NEAR(momentum_z, 5 * kDt32, 1e-9);
}

TEST(EngineSolve, NothingAwakeSolvesNothing) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  for (auto& flags : engine.nodes.flags) flags |= node::DRIVEN;
  substep(engine);
  EXPECT_EQ(engine.systems_solved, 0u);
  EXPECT_EQ(engine.solver_iterations, 0u);
  EXPECT_EQ(engine.nodes.velocities[0], Vector3{});
}

// The length of the cube's main diagonal minus its rest length, over `steps`
// substeps of a unit cube released stretched by 10 % along x without gravity.
// The diagonal does not change when the body turns as a whole.
std::vector<double> stretch_history(double damping, int steps) {
  MaterialParameters parameters;
  parameters.damping = damping;
  parameters.toughness = 0.0;
  Engine engine = engine_with_material(parameters);
  add(engine, engine_test::box(1, 1, 1));
  engine.gravity = {};
  for (auto& position : engine.nodes.positions) position.x *= 1.1;
  std::vector<double> history;
  for (int s = 0; s < steps; ++s) {
    substep(engine);
    history.push_back((engine.nodes.positions[7] - engine.nodes.positions[0]).length() - std::sqrt(3.0));
  }
  return history;
}

double peak(const std::vector<double>& history, std::size_t from, std::size_t to) {
  double largest = 0.0;
  for (std::size_t i = from; i < to; ++i) largest = std::max(largest, std::abs(history[i]));
  return largest;
}

TEST(EngineSolve, AStretchedBodyOscillatesAndDampingTakesItsEnergy) {
  const auto free = stretch_history(0.0, 40);
  const auto damped = stretch_history(20000.0, 40);
  // It swings through its rest shape and back.
  EXPECT_LT(*std::min_element(free.begin(), free.begin() + 10), -0.02);
  EXPECT_GT(*std::max_element(free.begin() + 10, free.begin() + 20), 0.01);
  // Each swing is smaller than the one before, and damping takes more.
  EXPECT_LT(peak(free, 20, 40), 0.5 * peak(free, 0, 20));
  EXPECT_LT(peak(damped, 10, 40), 0.5 * peak(free, 10, 40));
}

// Several independent moving bodies and one large body that the whole team
// solves; returns the engine after a few substeps.
Engine run_scene(std::size_t workers) {
  Engine engine = engine_with_material();
  engine.worker_count = workers;
  add(engine, engine_test::box(6, 6, 6, 0.2));  // 343 nodes
  for (int k = 0; k < 5; ++k) add(engine, engine_test::box(2, 1, 2, 0.3, {5.0 + 3 * k, 0, 0}));
  add(engine, engine_test::single_tetrahedron({0, 10, 0}));
  for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
    auto& p = engine.nodes.positions[i];
    p.x *= 1.0 + 0.01 * static_cast<double>(i % 7);
    engine.nodes.velocities[i] = {0.1 * static_cast<double>(i % 3), 0.0, -0.05 * static_cast<double>(i % 5)};
  }
  for (int s = 0; s < 4; ++s) {
    engine.substep_count += 1;
    engine.update_islands();
    // The large body carries a contact key that names no active contact: it
    // qualifies for the team without contact terms.
    island::contact_island::ContactIsland item;
    item.islands = {0};
    item.contacts = {{TetrahedronIndex{0}, TetrahedronIndex{1}}};
    engine.solve({item}, kDt32, sleep_threshold(kDt32));
  }
  return engine;
}

template <typename T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

TEST(EngineSolve, ResultsAreByteIdenticalForAnyWorkerCount) {
  const Engine reference = run_scene(1);
  EXPECT_EQ(reference.systems_solved, 4u * 7u);
  for (std::size_t workers : {2u, 4u, 8u}) {
    const Engine engine = run_scene(workers);
    EXPECT_TRUE(same_bytes(engine.nodes.positions, reference.nodes.positions)) << workers << " workers";
    EXPECT_TRUE(same_bytes(engine.nodes.velocities, reference.nodes.velocities)) << workers << " workers";
    EXPECT_EQ(engine.solver_iterations, reference.solver_iterations) << workers << " workers";
  }
}

}  // namespace
}  // namespace vossic::engine
