#pragma once

#include <expected>

#include "core/tools/tetrahedralize/delaunay/insertion.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {

// Finds the point's seed and grows its cavity from it; false when no sphere
// holds the position (the point is passed over). The seed is the cell a box
// tree search over the live cells would choose: among the cells whose
// spheres hold the position and whose boxes (see `cell_box`) hold it, in
// the tree's order, the first, replaced by a later one only when that is
// clearly deeper inside its sphere, and the search ends at a deep one.
// Those cells all lie in the cavity, which is first grown from the cell a
// walk finds around the position, starting from a cell made near it. A
// point on a crowded sphere (a first growth that gives up, see `Ties`) is
// grown again with ties left out, and only cells that hold it clearly may
// then be its seed.
std::expected<bool, VolumeMeshingError> grow_seed_cavity(Triangulation& triangulation, const Vector3& x);

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
