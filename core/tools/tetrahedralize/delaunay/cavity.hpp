#pragma once

#include <array>
#include <expected>
#include <optional>

#include "core/tools/tetrahedralize/delaunay/insertion.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {

// Faces with orientation, face k opposite corner k: each seen from its
// corner k with the same sign, the opposite of the cell's.
inline constexpr std::array<std::array<int, 3>, 4> kFaceTable{{{1, 2, 3}, {2, 0, 3}, {0, 1, 3}, {1, 0, 2}}};

// The text of a new cell without circumcentre.
inline constexpr const char* kFlatCellText = "Delaunay: New tet is flat";

// Grows the cavity of the cells whose spheres hold the position from the
// seed, in waves of newly added cells, with the cells that share a sphere
// with a member; `touched` gathers the cells whose spheres nearly hold it.
std::expected<void, VolumeMeshingError> grow_cavity(Triangulation& triangulation, const Vector3& x,
                                                    std::uint32_t seed);

// Inserts the point into its grown cavity: replaces the cavity by the cells
// joining its boundary faces to the point and keeps co-spherical cells on
// one cycle.
std::expected<void, VolumeMeshingError> fill_cavity(Triangulation& triangulation, PointIndex point);

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
