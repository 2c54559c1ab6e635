#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "core/mesh/polygon_mesh.hpp"
#include "core/tools/kernels/triangulate/preparation.hpp"
#include "core/tools/kernels/triangulate/triangulate_error.hpp"
#include "core/tools/kernels/triangulate/triangulate_types.hpp"

namespace vossic::tools::triangulate::validation {

// Every vertex coordinate and every parameter value (the maximum area when
// present, the minimum angle, all eight anisotropy values) is finite.
bool all_finite(const PolygonMesh& mesh, const TriangulateParameters& parameters);

// The mesh's polygon runs and each polygon's hole ranges, checked.
struct IndexRuns {
  std::vector<std::span<const std::uint32_t>> runs;
  std::vector<std::vector<preparation::HoleRange>> holes;
};

// Checks, in order: at least one vertex and one polygon; each polygon's run
// within the index list with every index naming a vertex; the sizes adding
// up to the index list (else the polygon count is named); each hole on an
// existing polygon and within its run. The runs view `mesh`.
std::expected<IndexRuns, TriangulateError> index_runs(const PolygonMesh& mesh, std::span<const FaceHole> holes);

}  // namespace vossic::tools::triangulate::validation
