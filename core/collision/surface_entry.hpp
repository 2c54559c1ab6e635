#pragma once

#include <optional>
#include <span>

#include "core/collision/collider.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"

namespace vossic::collision::surface_entry {

// Where a node's path first enters a body through its surface.
struct Entry {
  double fraction = 0.0;  // along the path, 0 at its start, 1 at its end
  Vector3 point;          // where it crosses the surface
  Vector3 outward;        // the entered triangle's unit outward normal
};

// The earliest point at which the segment from `from` to `to` passes through
// one of the colliders' outer triangles from outside to inside (the inner
// faces the colliders also keep are skipped), searched through their trees,
// with the triangles' corners taken from the nodes' current positions. Of
// equally early crossings the first the search meets wins, so the answer
// does not depend on the caller's thread. None when the segment enters
// nowhere.
std::optional<Entry> first_entry(std::span<const Collider* const> colliders, const Nodes& nodes, const Vector3& from,
                                 const Vector3& to);

}  // namespace vossic::collision::surface_entry
