#pragma once

#include <optional>
#include <span>

#include "core/collision/collider.hpp"
#include "core/collision/tetrahedron_intersection.hpp"
#include "core/element/element.hpp"
#include "core/geometry/tetrahedron.hpp"
#include "core/node/nodes.hpp"

namespace vossic::collision::held_surface {

// A free body at least this many times the size of another (box diagonals)
// holds it as a held body would.
inline constexpr double kHoldingSize = 2.0;

// The surface of a held or sleeping body as one of its elements meets a free
// tetrahedron: the element's own faces on the surface and the collision
// surfaces of the body's islands, whose outer triangles are its faces.
struct HeldSurface {
  std::span<const Collider* const> colliders;  // of the body's islands; empty when not known
  const Nodes* nodes = nullptr;                // the current positions of the colliders' vertices
  unsigned own_faces = 0;                      // the element's faces on the surface, bit f for face f
  // The outward direction by which the free tetrahedron's contacts with
  // this body sent it out at their last update, summed, when it had any: a
  // piece creeping across a thin body's elements meets each one anew.
  std::optional<Vector3> sent_out;
  // The outward direction by which its contacts with the other pieces of
  // this body's object sent it out, summed, when it had any: a piece caught
  // in a crack, between two pieces lying face on face, was sent out of each
  // into the other, so that neither pushed, and it sank along the crack.
  std::optional<Vector3> pressed_back;
};

// The surface of the body of `element` (its faces without a neighbour) and
// `colliders`, those of the body's islands.
HeldSurface of(const element::Element& element, std::span<const Collider* const> colliders, const Nodes& nodes);

// A held or sleeping body pushes a free tetrahedron out through its surface,
// never through the faces between its own elements. An overlap that crosses
// the held element's own surface faces has a normal out of them already.
// Any other overlap is bounded by the body's inner faces alone, whose normal
// points anywhere: a small piece below the top of a slab, between elements
// that reach the top only along an edge, got level and opposite normals (or,
// from the planes of the element and its neighbours alone, the underside as
// its way out) and fell through. Such an overlap takes its normal from the
// body's surface point nearest to its centroid, at any depth (a piece buried
// deep in a held body leaves by the nearest way out), and as its depth how
// far its deepest point lies behind that face; the allowance follows the new
// normal. Without the body's surface the overlap is left as it is. A free
// body holds a much smaller free body the same way (a sleeping slab woken by
// the first of a cloud of pieces stops the rest as it did asleep); `held`
// then names the larger body's side.
// A body thinner than two allowances has its far side nearer than the near
// one once a piece is past its middle; `came_from`, when known, is the
// outward direction of the side the free tetrahedron entered by, and the way
// out is then the nearest surface that does not face away from it. That
// also holds for an overlap across the element's own surface faces whose
// normal would send the piece out through the far side, and for one whose
// normal leads into the body (a piece overlapping a top element more along
// its sloping inner faces than along the top was pushed down, and that push
// then read as the side it came in by).
// Nor does the way out face away from `pressed_back`, the way another piece
// of the body that the free tetrahedron lies against sends it out: a crack
// between two pieces is no way out of either.
// `coming_from`, when known, is the side the free tetrahedron comes from now
// (against its motion, when it moves fast); unless the piece moves back out
// by the side it came in by (the two sides face away from each other), the
// way out does not face away from it either:
// a piece running through a body's inside is not sent on out ahead of it.
// held_is_first: whether the held tetrahedron is the contact's first one.
void leave_through_surface(tetrahedron_intersection::TetrahedronIntersection& overlap, const Tetrahedron& free,
                           const Tetrahedron& held, const HeldSurface& surface, bool held_is_first,
                           const std::optional<Vector3>& came_from = std::nullopt,
                           const std::optional<Vector3>& coming_from = std::nullopt);

}  // namespace vossic::collision::held_surface
