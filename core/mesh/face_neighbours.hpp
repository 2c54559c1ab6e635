#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/error/error.hpp"
#include "core/index/index.hpp"

namespace vossic::mesh::face_neighbours {

// Entry f names the tetrahedron across face f (none on the boundary).
using FaceNeighbours = std::array<std::optional<TetrahedronIndex>, 4>;

// The face-neighbour table of tetrahedrons given as four node indices each:
// one entry per tetrahedron. Two tetrahedrons that hold the same face are
// linked whatever its orientation, except when one tetrahedron holds the face
// twice (a repeated node) or both have the same four nodes. A face held by
// three or more tetrahedrons gives NonManifoldFace. Positions are not looked
// at and indices are not checked.
Result<std::vector<FaceNeighbours>> face_neighbours(
    std::span<const std::array<std::uint32_t, 4>> tetrahedrons);

}  // namespace vossic::mesh::face_neighbours
