#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "core/collision/collider.hpp"
#include "core/collision/colliders_pass.hpp"
#include "core/collision/tetrahedron_pair.hpp"
#include "core/island/island.hpp"
#include "core/island/island_id.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/parallel/worker_pool.hpp"

namespace vossic::collision::colliders {

// A fast mover stopped at its first hit in this substep.
struct IslandStop {
  IslandId island = 0;
  Vector3 displacement;  // length units the island was moved by (zero: stopped at the start)

  constexpr bool operator==(const IslandStop&) const = default;
};

// The result of one detection pass; the engine keeps the latest one.
struct CollisionReport {
  std::vector<TetrahedronPair> pairs;         // candidate pairs [smaller, larger], ascending, without repeats
  std::vector<IslandId> self_tested_islands;  // islands whose collider got a self test, in collider order
  std::vector<IslandId> fast_moving_islands;  // islands swept by continuous collision, in collider order
  std::vector<IslandStop> stops;              // one per stopped fast mover, in collider order

  bool operator==(const CollisionReport&) const = default;
};

// The tetrahedron pairs behind the crossing triangles of two colliders, tree
// against tree, in the order of the descent; empty when either has no tree.
// Nothing is sorted or removed.
std::vector<TetrahedronPair> midphase_pairs(const Collider& collider, const Collider& other);

// The collision surface of every island (one Collider per IslandId) and the
// detection pass that finds the candidate tetrahedron pairs of a substep.
class Colliders {
 public:
  // One detection pass: drops the colliders of islands that are gone, builds
  // colliders for new islands, pairs colliders whose boxes meet (fast movers
  // through a continuous sweep that may stop them and move their nodes),
  // runs the due self tests, and sets `left_world` on islands whose collider
  // left [−1000, 1000]³. Pair tests run on the threads of `pool`; the report
  // does not depend on their number.
  CollisionReport detect(island::Islands& islands, Nodes& nodes, const StepInput& input, parallel::WorkerPool& pool);

  // After the island's nodes moved: refreshes its collider's geometry and
  // tree and sets its due step. An island without collider is ignored.
  void refit(IslandId island, const Nodes& nodes, std::uint32_t due_step);

  // Drops the island's collider (if any) so that the next pass builds it
  // anew, with the island's moving status of that moment.
  void rebuild(IslandId island);

  // The island's collider, or null.
  const Collider* find(IslandId island) const;

  // Every collider by island id.
  const std::map<IslandId, Collider>& all() const { return colliders_; }

 private:
  // Removes colliders of islands that are gone and builds the missing ones.
  void update(const island::Islands& islands, const Nodes& nodes, const StepInput& input);
  // The pass proper over up-to-date colliders.
  CollisionReport find_pairs(island::Islands& islands, Nodes& nodes, const StepInput& input,
                             parallel::WorkerPool& pool);

  std::map<IslandId, Collider> colliders_;
  std::uint32_t phase_counter_ = 0;  // phase of the next collider built; wraps
};

}  // namespace vossic::collision::colliders
