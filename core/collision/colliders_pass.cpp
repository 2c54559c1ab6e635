#include "core/collision/colliders_pass.hpp"

#include <algorithm>

#include "core/error/internal_fault.hpp"

namespace vossic::collision::colliders {

namespace {

// Two triangles that share no vertex have six between them.
constexpr std::size_t kFewestVerticesApart = 6;

// Phases are summed with wrap-around, like the step counter.
std::int32_t phase_sum(std::int32_t a, std::int32_t b) {
  return as_signed(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

bool Pass::admits(std::uint32_t a, std::uint32_t b) const {
  error::ensure(a < colliders.size() && b < colliders.size(), "collider index is in range");
  const Collider& ca = *colliders[a];
  const Collider& cb = *colliders[b];
  const island::Island& ia = *islands[a];
  const island::Island& ib = *islands[b];
  const std::int32_t s = step();

  if (ia.state == island::STATE_DRIVEN && ib.state == island::STATE_DRIVEN) return false;
  if (!ca.moving && !cb.moving) return false;
  // Colliders refitted for a later step are only paired on their shared
  // phase step, which spreads the work of resting pairs over 8 steps.
  if (ca.due_step > s && cb.due_step > s && remainder8(phase_sum(ca.phase, cb.phase)) != remainder8(s)) return false;
  return ia.piece != ib.piece;
}

std::vector<std::uint32_t> Pass::fast_movers() const {
  std::vector<std::uint32_t> fast;
  for (std::uint32_t i = 0; i < colliders.size(); ++i) {
    const Collider& c = *colliders[i];
    const Vector3 extent = c.bounds.maximum - c.bounds.minimum;
    // Equality is not fast; non-finite values never are.
    if (c.moving && travel_measure(c.velocity.length_squared(), input.dt) > extent.length_squared()) {
      fast.push_back(i);
    }
  }
  return fast;
}

std::vector<std::uint32_t> Pass::broadphase(std::span<const std::uint32_t> fast) const {
  std::vector<std::uint32_t> broad;
  for (std::uint32_t i = 0; i < colliders.size(); ++i) {
    if (!std::ranges::binary_search(fast, i)) broad.push_back(i);
  }
  return broad;
}

std::vector<std::uint32_t> Pass::due_self_tests() const {
  const std::int32_t s = step();
  std::vector<std::uint32_t> due;
  for (std::uint32_t i = 0; i < colliders.size(); ++i) {
    const Collider& c = *colliders[i];
    if (islands[i]->state == island::STATE_DRIVEN || !c.moving || !c.self_collision) continue;
    // Two triangles over at most five vertices share one, and the test
    // passes over such pairs: a piece this small (one tetrahedron, say)
    // cannot meet itself.
    if (c.nodes.size() < kFewestVerticesApart) continue;
    if (s == c.due_step || remainder8(s) == remainder8(c.phase)) due.push_back(i);
  }
  return due;
}

}  // namespace vossic::collision::colliders
