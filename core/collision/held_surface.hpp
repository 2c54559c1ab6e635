#pragma once

#include "core/collision/collider.hpp"
#include "core/collision/tetrahedron_intersection.hpp"
#include "core/element/element.hpp"
#include "core/geometry/tetrahedron.hpp"
#include "core/node/nodes.hpp"

namespace vossic::collision::held_surface {

// The surface of a held or sleeping body as one of its elements meets a free
// tetrahedron: the element's own faces on the surface and the collision
// surface of the element's island, whose outer triangles are the body's faces.
struct HeldSurface {
  const Collider* collider = nullptr;  // the held element's island's; none when not known
  const Nodes* nodes = nullptr;        // the current positions of the collider's vertices
  unsigned own_faces = 0;              // the element's faces on the surface, bit f for face f
};

// The surface of the body of `element` (faces without a neighbour) and
// `collider`, its island's collision surface (null when not known).
HeldSurface of(const element::Element& element, const Collider* collider, const Nodes& nodes);

// A held or sleeping body pushes a free tetrahedron out through its surface,
// never through the faces between its own elements. The overlap's own normal
// is the area of the held element's faces inside the free tetrahedron, inner
// faces included: where the free one crosses the diagonal faces of a box
// cell its normal tilts along the surface (a resting piece slid off its
// slab), and where it lies below the surface between inner faces alone it
// points anywhere (a small piece got level, opposite normals and fell
// through). So the normal is taken from the surface instead:
// - when the free tetrahedron crosses the held element's own surface faces,
//   from the area of those faces inside it, with the overlap's extent along
//   it as the depth;
// - otherwise from the body's surface point nearest to the overlap's
//   centroid, at any depth (a piece buried deep in a held body leaves by the
//   nearest way out), with the depth of the overlap's deepest point behind
//   that face.
// The allowance follows the new normal. Without a surface to leave through
// the overlap is left as it is.
// held_is_first: whether the held tetrahedron is the contact's first one.
void leave_through_surface(tetrahedron_intersection::TetrahedronIntersection& overlap, const Tetrahedron& free,
                           const Tetrahedron& held, const HeldSurface& surface, bool held_is_first);

}  // namespace vossic::collision::held_surface
