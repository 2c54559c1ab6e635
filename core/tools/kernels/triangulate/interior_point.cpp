#include <cmath>

#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"
#include "core/tools/kernels/triangulate/polygon_frame.hpp"
#include "core/tools/kernels/triangulate/preparation.hpp"

namespace vossic::tools::triangulate::preparation {

// A hole's seed must lie inside the hole whatever its shape: the mean of its
// vertices lies outside an L or a crescent and would carve away material.
std::optional<Vector3> interior_point(std::span<const std::uint32_t> loop, std::span<const Vector3> vertices,
                                      const planar_triangulation::CancelFlag& cancel) {
  namespace planar = planar_triangulation;
  std::vector<Vector3> positions;
  positions.reserve(loop.size());
  for (const std::uint32_t v : loop) positions.push_back(vertices[v]);
  const auto frame = polygon_frame::PolygonFrame::make(positions);
  if (!frame) return std::nullopt;
  std::vector<Vector2> points;
  std::vector<planar::SegmentEnds> segments;
  for (std::uint32_t i = 0; i < positions.size(); ++i) {
    const Vector3 flat = frame->to_frame(positions[i]);
    points.push_back({flat.x, flat.y});
    segments.push_back({i, static_cast<std::uint32_t>((i + 1) % positions.size())});
  }
  const auto triangulation = planar::triangulate_planar(points, segments, {}, {}, cancel);
  if (!triangulation) return std::nullopt;
  // The largest triangle (the first of equal ones) keeps its centroid
  // farthest from the loop's edges among the candidates.
  double largest = 0.0;
  std::optional<planar::TriangleCorners> chosen;
  for (const auto& corners : triangulation->triangles) {
    const Vector2 a = triangulation->vertices[corners[0]];
    const double area =
        std::fabs((triangulation->vertices[corners[1]] - a).cross(triangulation->vertices[corners[2]] - a));
    if (area > largest) {
      largest = area;
      chosen = corners;
    }
  }
  if (!chosen) return std::nullopt;
  for (const std::uint32_t corner : *chosen) {
    if (corner >= positions.size()) return std::nullopt;
  }
  return (positions[(*chosen)[0]] + positions[(*chosen)[1]] + positions[(*chosen)[2]]) / 3.0;
}

}  // namespace vossic::tools::triangulate::preparation
