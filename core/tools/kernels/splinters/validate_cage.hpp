#pragma once

#include <expected>

#include "core/mesh/polygon_mesh.hpp"
#include "core/tools/common/preparation_error.hpp"

namespace vossic::tools::splinters {

// Checks a splinter cage before anything reads it. First failure wins:
// polygon sizes that do not add up to the vertex list (ListLengthMismatch),
// a vertex index past the positions (IndexOutOfRange), a non-finite position
// (NonFiniteValue), a polygon of fewer than 3 vertices (InvalidSplinterCage).
// An empty cage passes.
std::expected<void, PreparationError> validate_cage(const PolygonMesh& cage);

}  // namespace vossic::tools::splinters
