#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/kernel/volume_mesh.hpp"

// The meshing stages break ties by point and triangle numbers (insertion
// order, front order, which corner a rule starts from), so the same cage
// numbered another way takes other paths, and on a thin wall some of those
// paths end in a failure. A cage in its canonical numbering (points in
// lexicographic order of their coordinates, each triangle started at its
// smallest corner, triangles in order) meshes the same way however the host
// numbered it, and that order is kept by any shift and any positive scale of
// the cage.
namespace vossic::tools::tetrahedralize::canonical_order {

using Triangle = std::array<std::uint32_t, 3>;

struct CanonicalCage {
  std::vector<Vector3> points;       // the used points, in lexicographic order
  std::vector<Triangle> triangles;   // each started at its smallest corner, in order
  std::vector<std::uint32_t> ranks;  // each canonical point's rank among the used points in the given order
  bool same_as_given = false;        // the given numbering is already this one
};

// The used points of `triangles` in canonical numbering (ties, which only
// coincident points make, in the given order).
CanonicalCage canonical_cage(std::span<const Vector3> points, std::span<const Triangle> triangles);

// A mesh of the canonical cage numbered as a mesh of the given cage:
// the used points first in the given order, the given triangles renumbered
// in the given order; generated points and the tetrahedra keep their order.
VolumeMesh in_given_numbering(VolumeMesh mesh, const CanonicalCage& cage, std::span<const Vector3> points,
                              std::span<const Triangle> triangles);

}  // namespace vossic::tools::tetrahedralize::canonical_order
