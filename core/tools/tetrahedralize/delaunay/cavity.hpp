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

// How a cavity's growth treats a cell whose sphere passes through the
// position within rounding.
enum class Ties {
  // Taken: a point on a sphere that a few cells share (the corners of a
  // grid block, co-circular cage points) replaces them all.
  Inside,
  // Left out unless the point must see a face across it, as if the point
  // lay a little outside those spheres, which is as Delaunay as inside. A
  // point on a sphere that many cells share (the rings of a bore or a tube
  // all lie on one sphere) then replaces only the cells around it: taking
  // them all made each insertion on such a sphere cost every cell of the
  // points on it so far.
  Outside,
};
// Ties a growth with `Ties::Inside` takes before it gives up: grid blocks
// and co-circular cage points give a few each.
inline constexpr std::size_t kCrowdedTies = 64;

// Whether the cell's sphere holds the position clearly, beyond rounding.
// The cell holding a point holds it clearly.
bool holds_clearly(const Cell& cell, const Vector3& x);

// Grows the cavity of the cells whose spheres hold the position from the
// seed, in waves of newly added cells, with the cells that share a sphere
// with a member. With `again`, the cavity grown last for the same position
// (with the same ties) from another seed is grown anew from this one, and a
// cell outside the last one is not tested for joining: every member of the
// last cavity tested each neighbour outside it and found it failing, and a
// growth that stays within its cells makes the same tests, so it cannot
// leave them. Returns false when a first growth with `Ties::Inside` took
// more than `kCrowdedTies` ties and gave up.
std::expected<bool, VolumeMeshingError> grow_cavity(Triangulation& triangulation, const Vector3& x,
                                                    std::uint32_t seed, Ties ties, bool again = false);

// Inserts the point into its grown cavity: replaces the cavity by the cells
// joining its boundary faces to the point and keeps co-spherical cells on
// one cycle; `touched` gathers the cells outside the cavity whose spheres
// nearly hold the point, then the new cells.
std::expected<void, VolumeMeshingError> fill_cavity(Triangulation& triangulation, PointIndex point);

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
