/*
 * Screens the input in two independent steps: one looks for NaN and infinity, the other cuts the
 * flat index list into one run per polygon and sorts the holes by polygon. The first failure ends
 * the check.
 */
#include "core/tools/kernels/triangulate/validation.hpp"

#include <cmath>

namespace vossic::tools::triangulate::validation {

namespace {

bool finite(const Anisotropy& anisotropy) {
  return std::isfinite(anisotropy.factor) && anisotropy.direction.is_finite();
}

}  // namespace

bool all_finite(const PolygonMesh& mesh, const TriangulateParameters& parameters) {
  for (const Vector3& v : mesh.positions) {
    if (!v.is_finite()) return false;
  }
  // A zero or negative limit passes, as only finiteness matters here.
  if (parameters.max_area && !std::isfinite(*parameters.max_area)) return false;
  return std::isfinite(parameters.min_angle) && finite(parameters.anisotropy.first) &&
         finite(parameters.anisotropy.second);
}

std::expected<IndexRuns, TriangulateError> index_runs(const PolygonMesh& mesh, std::span<const FaceHole> holes) {
  if (mesh.positions.empty() || mesh.polygon_sizes.empty()) return std::unexpected(TriangulateErrorKind::EmptyMesh);
  const std::span<const std::uint32_t> indices(mesh.polygon_vertices);
  IndexRuns result;
  std::uint64_t offset = 0;  // 64 bits: the running sum of 32-bit sizes cannot overflow
  for (std::uint32_t p = 0; p < mesh.polygon_sizes.size(); ++p) {
    const std::uint64_t end = offset + mesh.polygon_sizes[p];
    // Must come before subspan, whose behaviour is undefined past the end of the list.
    if (end > indices.size()) return std::unexpected(TriangulateError::index_out_of_range(p));
    const auto run = indices.subspan(offset, end - offset);
    for (const std::uint32_t v : run) {
      if (v >= mesh.positions.size()) return std::unexpected(TriangulateError::index_out_of_range(p));
    }
    result.runs.push_back(run);
    offset = end;
  }
  const auto polygon_count = static_cast<std::uint32_t>(mesh.polygon_sizes.size());
  // Sizes {3, 4} with 8 indices end at offset 7, so polygon 2 is named.
  if (offset != indices.size()) return std::unexpected(TriangulateError::index_out_of_range(polygon_count));
  // Gives polygons without holes an empty list, keeping holes[p] in step with runs[p].
  result.holes.resize(mesh.polygon_sizes.size());
  for (const FaceHole& hole : holes) {
    if (hole.polygon >= polygon_count) return std::unexpected(TriangulateError::index_out_of_range(hole.polygon));
    // Widened before adding: in 32 bits, start 4294967295 plus count 2 would wrap to 1 and pass.
    const std::uint64_t end = std::uint64_t{hole.start} + hole.count;
    if (end > mesh.polygon_sizes[hole.polygon]) {
      return std::unexpected(TriangulateError::index_out_of_range(hole.polygon));
    }
    // Start 4 and count 3 are stored as 4 and 7, the end being one past the last position. The
    // cast loses nothing, because end is at most the polygon's size.
    result.holes[hole.polygon].push_back({hole.start, static_cast<std::uint32_t>(end)});
  }
  return result;
}

}  // namespace vossic::tools::triangulate::validation
