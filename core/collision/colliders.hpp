#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "core/collision/collider.hpp"
#include "core/collision/colliders_pass.hpp"
#include "core/index/tetrahedron_pair.hpp"
#include "core/island/island.hpp"
#include "core/index/island_id.hpp"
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

// What one detection pass found; the engine applies the stops and the
// escapes and keeps the latest report.
struct CollisionReport {
  std::vector<TetrahedronPair> pairs;         // candidate pairs [smaller, larger]; ascending, without repeats
                                              // once the swept pairs are tested
  std::vector<IslandId> self_tested_islands;  // islands whose collider got a self test, in collider order
  std::vector<IslandId> fast_moving_islands;  // islands swept by continuous collision, in collider order
  std::vector<IslandStop> stops;              // one per stopped fast mover, in collider order
  std::vector<IslandId> left_world;           // islands whose collider (or swept box) left [−1000, 1000]³,
                                              // in collider order
  std::vector<island::IslandPair> swept_pairs;  // island pairs the sweep found, in sweep order; their
                                                // trees are tested once the stops are applied

  bool operator==(const CollisionReport&) const = default;
};

// The tetrahedron pairs behind the crossing triangles of two colliders, tree
// against tree (group trees when both have one), in the order of the descent;
// empty when either has no tree. Every such pair comes at least once; nothing
// is sorted.
std::vector<TetrahedronPair> midphase_pairs(const Collider& collider, const Collider& other);

// The collision surface of every island (one Collider per IslandId) and the
// detection pass that finds the candidate tetrahedron pairs of a substep.
class Colliders {
 public:
  // The first half of a detection pass: drops the colliders of islands that
  // are gone, builds colliders for new islands, pairs colliders whose boxes
  // meet, runs the due self tests and sweeps the fast movers. The report
  // names the stops and the islands that left [−1000, 1000]³; it changes no
  // island and moves no node. Pair tests run on the threads of `pool`; the
  // report does not depend on their number.
  CollisionReport detect(const island::Islands& islands, const Nodes& nodes, const StepInput& input,
                         parallel::WorkerPool& pool);

  // The second half, once the stopped fast movers were moved and their
  // colliders refitted: tests the swept island pairs at the positions after
  // the stops, adds their tetrahedron pairs, then sorts the report's pairs
  // and drops repeats. Same threads as `detect`.
  void test_swept_pairs(CollisionReport& report,
                        parallel::WorkerPool& pool) const;

  // After the island's nodes moved: refreshes its collider's geometry and
  // tree and sets its due step. An island without collider is ignored.
  void refit(IslandId island, const Nodes& nodes, std::uint32_t due_step);

  // The same for several islands on the threads of `pool`: each collider
  // touches only its own data, so small ones are refitted one per job; a
  // large tree is refitted alone, in subtrees on all the threads.
  void refit(std::span<const IslandId> islands, const Nodes& nodes, std::uint32_t due_step, parallel::WorkerPool& pool);

  // Drops the island's collider (if any) so that the next pass builds it
  // anew, with the island's moving status of that moment.
  void rebuild(IslandId island);

  // The island's collider, or null.
  const Collider* find(IslandId island) const;

  // Every collider by island id.
  const std::map<IslandId, Collider>& all() const { return colliders_; }

 private:
  // Removes colliders of islands that are gone and builds the missing ones.
  void update(const island::Islands& islands, const Nodes& nodes, const StepInput& input, parallel::WorkerPool& pool);
  // The pass proper over up-to-date colliders.
  CollisionReport find_pairs(const island::Islands& islands, const StepInput& input,
                             parallel::WorkerPool& pool) const;

  std::map<IslandId, Collider> colliders_;
  std::uint32_t phase_counter_ = 0;  // phase of the next collider built; wraps
};

}  // namespace vossic::collision::colliders
