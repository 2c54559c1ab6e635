/*
 * Turns a caller's polygon mesh into normalised triangles filed for proximity queries.
 * InputMesh::create checks the mesh first, because its later steps index the positions unchecked,
 * then centres, scales and fans the polygons. InputSurface::create takes over those triangles and
 * derives a box, a frame and a grid entry for each under one shared index.
 */
#include "core/tools/autocage/input_surface.hpp"

#include <algorithm>
#include <cmath>

namespace vossic::tools::autocage {
namespace {

// The input surface's grid aims at cells of a sixth of an edge, capped so a
// fine target on a large surface stays within memory.
constexpr double kCellsPerEdge = 6.0;
constexpr std::size_t kMaxInputCells = 80;

std::expected<void, AutocageError> check_polygons(const PolygonMesh& mesh) {
  const std::size_t index_count = mesh.polygon_vertices.size();
  std::size_t sum = 0;
  for (std::size_t i = 0; i < mesh.polygon_sizes.size(); ++i) {
    const std::size_t k = mesh.polygon_sizes[i];
    const auto polygon = static_cast<std::uint32_t>(i);
    // The first comparison catches a sum that wraps around, which would otherwise pass the upper
    // bound.
    if (sum + k < sum || sum + k > index_count) return std::unexpected(AutocageError::index_out_of_range(polygon));
    for (std::size_t c = sum; c < sum + k; ++c) {
      if (mesh.polygon_vertices[c] >= mesh.positions.size())
        return std::unexpected(AutocageError::index_out_of_range(polygon));
    }
    sum += k;
  }
  // Indices left over belong to no polygon: sizes {3, 3} with 7 indices report polygon 2.
  if (sum != index_count)
    return std::unexpected(AutocageError::index_out_of_range(static_cast<std::uint32_t>(mesh.polygon_sizes.size())));
  return {};
}

}  // namespace

std::size_t cells_per_axis_from(double truncated, double add, std::size_t limit) {
  // Negating the range test sends NaN here too, since both comparisons are false for it.
  if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return 1;
  const double clamped = std::min(std::max(truncated + add, 1.0), static_cast<double>(limit));
  return static_cast<std::size_t>(clamped);
}

std::expected<InputMesh, AutocageError> InputMesh::create(const PolygonMesh& mesh) {
  for (const Vector3& p : mesh.positions) {
    if (!p.is_finite()) return std::unexpected(AutocageErrorKind::NonFiniteValue);
  }
  if (auto checked = check_polygons(mesh); !checked) return std::unexpected(checked.error());

  bool has_triangle = false;
  for (std::uint32_t k : mesh.polygon_sizes) has_triangle = has_triangle || k >= 3;
  if (!has_triangle) return std::unexpected(AutocageErrorKind::NothingToEnclose);

  std::vector<Vector3> corners;
  corners.reserve(mesh.polygon_vertices.size());
  for (std::uint32_t v : mesh.polygon_vertices) corners.push_back(mesh.positions[v]);
  const AxisAlignedBoundingBox box = box_of(corners);
  const Vector3 d = box.maximum - box.minimum;
  const double g = std::max({d.x, d.y, d.z}) / 2.0;
  // Finite coordinates can still overflow when subtracted: 1e308 and −1e308 lie an infinite extent
  // apart.
  if (!std::isfinite(g)) return std::unexpected(AutocageErrorKind::NonFiniteValue);
  if (!(g > 0.0)) return std::unexpected(AutocageErrorKind::NothingToEnclose);

  InputMesh result;
  result.translation = -(box.minimum + box.maximum) / 2.0;
  result.scale = g;
  result.extent = d / g;
  std::size_t start = 0;
  for (std::uint32_t k : mesh.polygon_sizes) {
    const auto index = [&](std::size_t c) { return mesh.polygon_vertices[start + c]; };
    const auto normalised = [&](std::size_t c) { return (mesh.positions[index(c)] + result.translation) / g; };
    // A quad gives corners (0, 1, 2) and (0, 2, 3). Writing j + 1 < k rather than j < k - 1 keeps
    // the unsigned bound from wrapping when k is 0.
    for (std::size_t j = 1; j + 1 < k; ++j) {
      result.triangles.push_back({normalised(0), normalised(j), normalised(j + 1)});
      result.corners.push_back({index(0), index(j), index(j + 1)});
    }
    // Polygons too small for a triangle still advance start, or later ones would read the wrong
    // corners.
    start += k;
  }
  return result;
}

InputSurface InputSurface::create(InputMesh mesh, double provisional_area) {
  std::vector<Vector3> corners;
  corners.reserve(mesh.triangles.size() * 3);
  for (const Triangle& t : mesh.triangles) corners.insert(corners.end(), t.begin(), t.end());
  const AxisAlignedBoundingBox box = box_of(corners);
  const Vector3 d = box.maximum - box.minimum;
  const double largest = std::max({d.x, d.y, d.z});
  const double edge = edge_length_for_area(provisional_area);
  // With a largest extent of 2, an edge of 0.5 gives 24.5, truncated to 24, plus 1 is 25 cells; an
  // edge of 0.1 gives 121, cut to 80.
  const std::size_t n = cells_per_axis_from(std::trunc(kCellsPerEdge * largest / edge + 0.5), 1.0, kMaxInputCells);
  InputSurface surface{std::move(mesh.triangles), UniformGrid(box, n), box, {}, {}, {}};
  surface.boxes.reserve(surface.triangles.size());
  surface.frames.reserve(surface.triangles.size());
  for (std::size_t i = 0; i < surface.triangles.size(); ++i) {
    surface.frames.push_back(TriangleFrame::of(surface.triangles[i]));
    surface.boxes.push_back(box_of(surface.triangles[i]));
    surface.grid.insert(i, surface.boxes.back());
  }
  // Built last, since it reads the grid and boxes the loop has just filled.
  surface.coarse = CoarseIndex(surface.grid, surface.boxes);
  return surface;
}

}  // namespace vossic::tools::autocage
