#pragma once

// An engine with a few objects for the tests of the detection pass, the
// continuous sweep and self collision.

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "../engine/engine_test_meshes.hpp"
#include "../parallel/counted_threads.hpp"
#include "core/collision/colliders.hpp"
#include "core/engine/engine.hpp"

namespace vossic::collision::colliders_test {

struct CollisionScene {
  engine::Engine engine = engine_test::engine_with_material();
  double dt = 0.01;

  // Adds a mesh whose nodes all move at `velocity` and builds its island.
  ObjectIndex add(const TetrahedralMesh& mesh, Vector3 velocity = {}) {
    const ObjectIndex object = engine_test::add(engine, mesh);
    for (NodeIndex node : engine.objects[object.as_size()].nodes) engine.nodes.velocities[node.as_size()] = velocity;
    engine.update_islands();
    return object;
  }

  const island::Island& island_of(ObjectIndex object) {
    const NodeIndex first = engine.objects[object.as_size()].nodes.front();
    return engine.islands.islands[*engine.islands.node_island(first)];
  }

  std::set<TetrahedronIndex> tetrahedra_of(ObjectIndex object) const {
    const auto& list = engine.objects[object.as_size()].tetrahedra;
    return {list.begin(), list.end()};
  }

  colliders::StepInput input() const { return {engine.objects, engine.elements, dt, engine.substep_count}; }

  // One pass as the substep runs it: the step counter first, then detection
  // on up to `workers` threads (8 processors are reported, so 8 really run),
  // with its stops and escapes applied by the engine.
  colliders::CollisionReport detect(std::size_t workers = 1) {
    ++engine.substep_count;
    const parallel::testing::CountedThreads threads(8);
    parallel::WorkerPool pool(workers, threads);
    engine.detect_collisions(dt, pool);
    return engine.collision_report;
  }
};

// Whether every pair has one tetrahedron in each set.
inline bool pairs_join(const std::vector<TetrahedronPair>& pairs, const std::set<TetrahedronIndex>& a,
                       const std::set<TetrahedronIndex>& b) {
  return std::ranges::all_of(pairs, [&](const TetrahedronPair& p) {
    return (a.contains(p[0]) && b.contains(p[1])) || (a.contains(p[1]) && b.contains(p[0]));
  });
}

}  // namespace vossic::collision::colliders_test
