#pragma once

#include <cstddef>
#include <vector>

#include "core/collision/collider.hpp"
#include "core/collision/float_triangle.hpp"
#include "core/collision/sweep_and_prune.hpp"
#include "core/collision/triangle_intersection.hpp"
#include "core/index/tetrahedron_pair.hpp"

namespace vossic::collision::self_collision {

// The tetrahedron pairs of one island whose collision triangles cross each
// other: a body folding onto itself. Triangles that share a vertex touch by
// construction and are never tested. Result: pairs [smaller, larger],
// ascending, without repeats. Only reads the collider.
std::vector<TetrahedronPair> self_collision_pairs(const Collider& collider);

// The same test prepared once (triangle corners, planes and the binned sweep)
// and then run in parts, bins begin .. end − 1 each, which may run at the same
// time: the pairs of all parts together, sorted and without repeats, are
// self_collision_pairs. Reads the collider, which must outlive it.
class SelfTest {
 public:
  explicit SelfTest(const Collider& collider);
  std::size_t bin_count() const { return sweep_.bin_count(); }
  std::size_t boxes_in_bin(std::size_t bin) const { return sweep_.boxes_in_bin(bin); }
  // The pairs found in the bins, ascending, without repeats (a pair may
  // still be found in other bins too).
  std::vector<TetrahedronPair> pairs_in_bins(std::size_t begin, std::size_t end) const;

 private:
  const Collider* collider_;
  std::vector<FloatTriangle> corners_;
  std::vector<triangle_intersection::TrianglePlane> planes_;
  sweep_and_prune::BinnedSweep sweep_;
};

}  // namespace vossic::collision::self_collision
