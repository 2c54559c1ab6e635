#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/collision/colliders_pass.hpp"
#include "core/collision/sweep_and_prune.hpp"
#include "core/math/vector3.hpp"

namespace vossic::collision::continuous_collision {

// A fast mover stopped at its first hit: how far it gets to move in this
// substep (its mean velocity times its stop time; length units).
struct ContinuousStop {
  std::uint32_t collider = 0;  // collider index in the pass
  Vector3 displacement;        // length units
};

// Two collider indices, smaller first.
using ColliderPair = std::pair<std::uint32_t, std::uint32_t>;

struct ContinuousSweep {
  std::vector<ContinuousStop> stops;      // ascending collider index
  std::vector<ColliderPair> pairs;        // pairs to test at the final positions; ascending
  std::vector<std::uint32_t> left_world;  // fast movers whose swept box left the world; ascending, each once
};

// The count of sub-steps or a period from a ratio: truncation toward zero
// inside the signed 32-bit range, and the lowest 32-bit value for everything
// else (infinities and NaN included), where a plain conversion is undefined.
std::int32_t to_int32_or_lowest(double value);

// Sweeps the fast movers of a pass through the substep along their mean
// velocities, in equal sub-steps, and stops each at the first sub-step time
// at which its surface crosses another collider's. Runs on the calling thread.
class ContinuousCollision {
 public:
  explicit ContinuousCollision(const colliders::Pass& pass) : pass_(pass) {}

  // boxes: the world-quantised box of every collider (by collider index),
  // overwritten by the sweep; fast_movers: ascending collider indices.
  ContinuousSweep sweep(std::vector<sweep_and_prune::QuantizedAxisAlignedBoundingBox> boxes,
                        std::span<const std::uint32_t> fast_movers) const;

  // Whether the surfaces of colliders a and b cross when each is moved by its
  // offset (length units). A zero offset uses the collider itself.
  bool touch(std::uint32_t a, const Vector3& offset_a, std::uint32_t b, const Vector3& offset_b) const;

 private:
  const colliders::Pass& pass_;
};

}  // namespace vossic::collision::continuous_collision
