#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "core/collision/tetrahedron_intersection.hpp"
#include "core/element/element.hpp"
#include "core/geometry/tetrahedron.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"

namespace vossic::collision::held_surface {

// One face of a body's surface as a plane: a point on it and its unit
// outward normal.
struct SurfacePlane {
  Vector3 point;
  Vector3 outward;
};

// The surface of a held or sleeping body near one of its elements: the
// element's own faces on the surface and those of its face neighbours. An
// element's own faces alone may miss the surface next to it: in a box mesh
// four of a cube cell's six elements reach its top only along an edge or at
// a corner, and in a slab one cell thick such an element may own a face of
// the bottom instead.
struct HeldSurface {
  std::array<SurfacePlane, 20> planes{};
  std::size_t count = 0;
  unsigned own_faces = 0;  // the element's own faces on the surface, bit f for face f

  std::span<const SurfacePlane> view() const { return {planes.data(), count}; }
};

// The surface planes near `element` (see HeldSurface), from the current node
// positions; degenerate faces are left out.
HeldSurface near(const element::Element& element, const node::Nodes& nodes,
                 std::span<const element::Element> elements);

// A free tetrahedron that reaches into a held one only through the held
// element's inner faces, deeper than the resting allowance behind every
// surface plane near it, has sunk below that body's surface: the overlap's
// own normal comes from those inner faces and may point anywhere along the
// surface (a small piece between two elements of a slab got two opposite
// horizontal normals and fell through). Such an overlap is turned to the
// shortest way out: the normal of the plane behind which it lies least deep,
// that depth, and the allowance along it. Overlaps that cross the held
// element's own surface faces, and shallower ones, keep their own normal and
// depth.
// held_is_first: whether the held tetrahedron is the contact's first one.
void leave_through_surface(tetrahedron_intersection::TetrahedronIntersection& overlap, const Tetrahedron& free,
                           const Tetrahedron& held, const HeldSurface& surface, bool held_is_first);

}  // namespace vossic::collision::held_surface
