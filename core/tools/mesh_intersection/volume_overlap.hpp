#pragma once

#include "core/geometry/tetrahedron.hpp"

namespace vossic::tools::mesh_intersection {

// Whether two tetrahedra share volume, whatever their orientation and
// whichever comes first (both orders give the same bits): each is first
// turned valid (corners 0 and 1 swapped when inverted), then the overlap
// polyhedron is measured from both tetrahedra's faces cut exactly by the
// other's planes, a face lying in a plane of the other counted once. A
// tetrahedron inside the other and coincident tetrahedra overlap;
// tetrahedra that only touch (at a face, edge or corner) do not. The overlap
// must exceed 1e-10 of the smaller tetrahedron's volume, so the answer does
// not change with the unit of length, and tetrahedra up to about 1e170
// apart in size are still measured (in common_frame's frame). A flat
// tetrahedron overlaps nothing.
bool tetrahedrons_overlap_in_volume(const Tetrahedron& first, const Tetrahedron& second);

}  // namespace vossic::tools::mesh_intersection
