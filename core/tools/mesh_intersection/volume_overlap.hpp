#pragma once

#include "core/geometry/tetrahedron.hpp"

namespace vossic::tools::mesh_intersection {

// Whether the interiors of two tetrahedra have a point in common. Decided
// with exact signs: they do not when some plane has one tetrahedron on each
// side, touching it at most, and the candidate planes (each face plane, and
// each plane along an edge of one and parallel to an edge of the other)
// include such a plane whenever one exists. The answer is thus a property of
// the two point sets alone: the argument order, the order of the corners
// (and so the orientation), a mirror, a permutation of the axes, a shift by
// a vector that keeps the coordinates exact and a scaling by a power of two
// cannot change it. A tetrahedron inside the other and coincident
// tetrahedra overlap, any overlap however small counts, tetrahedra that only
// touch (at a face, edge or corner) do not, and a flat tetrahedron overlaps
// nothing. Coordinates below about 2^-638 of the pair's largest magnitude
// count as zero.
bool tetrahedrons_overlap_in_volume(const Tetrahedron& first, const Tetrahedron& second);

}  // namespace vossic::tools::mesh_intersection
