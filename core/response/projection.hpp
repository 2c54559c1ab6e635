#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/collision/contact.hpp"
#include "core/element/element.hpp"
#include "core/index/index.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/response/approach.hpp"

namespace vossic::response::projection {

// What one contact's position correction does to its nodes, worked out from
// the contact and the nodes' states without touching anything the
// corrections change, so that many contacts can be worked out at once and
// applied afterwards in contact order.
struct Projection {
  std::array<NodeIndex, 8> nodes{};    // the contact's weighted nodes, first tetrahedron's corners first
  std::array<Vector3, 8> shifts{};     // each free corner's correction, weighted by the contact volume
  std::array<Vector3, 2> references{}; // the velocity each side's free corners must not approach
  double volume = 0.0;                 // the contact volume: each free corner's correction weight
  std::uint8_t free_corners = 0;       // bit k: corner k is neither driven nor asleep
  bool moves = false;                  // false when both tetrahedra have a corner that is not free
  bool stops_approach = false;         // whether the free corners' approach is recorded
};

// A contact to push out along `normal` by `depth` (its own, or its island
// pair's), and whether the approach of the corners it moves is recorded.
struct Request {
  const collision::Contact* contact = nullptr;
  Vector3 normal;
  double depth = 0.0;
  bool stops_approach = false;
};

// The correction that pushes a contact's free corners (not driven, not
// asleep) out of the penetration along `normal` by `depth`: the first
// tetrahedron's along +normal, the second's along −normal, shared between the
// two sides by their squared barycentric weights so that, acting alone, each
// side's contact point moves by half the depth. Each corner's correction is
// weighted by the contact volume, so a node's applied correction is the
// volume-weighted mean of what its contacts ask. Nothing moves when both
// tetrahedra have a corner that is not free. With stops_approach, also what
// the moved corners push against (see approach::Approaches::references).
Projection projection_of(const collision::Contact& contact, const Vector3& normal, double depth,
                         const node::Nodes& nodes, std::span<const element::Element> elements, bool stops_approach);

// Queues a worked-out correction on its nodes and, when the projection stops
// the approach, records in `approaches` what its free corners pushed against,
// so that their approach can be removed once all contacts are projected.
void apply(const Projection& projection, node::Nodes& nodes, approach::Approaches* approaches);

// Queues the correction of free corner `corner` of a moving projection on its
// node, as apply does.
void apply_corner(const Projection& projection, std::size_t corner, node::Nodes& nodes);

}  // namespace vossic::response::projection
