#pragma once

#include <expected>
#include <optional>

#include "core/tools/tetrahedralize/delaunay/insertion.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {

// The text of a new cell without circumcentre.
inline constexpr const char* kFlatCellText = "Delaunay: New tet is flat";

// The cell whose sphere contains the position most deeply among the cells
// whose boxes hold it, or none when no sphere contains it.
std::optional<std::uint32_t> seed_cell(const Triangulation& triangulation, const Vector3& x);

// Inserts one point: grows the cavity of cells whose spheres hold it from the
// seed, replaces the cavity by the cells joining its boundary faces to the
// point and keeps co-spherical cells on one cycle.
std::expected<void, VolumeMeshingError> insert_point(Triangulation& triangulation, PointIndex point,
                                                     std::uint32_t seed);

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
