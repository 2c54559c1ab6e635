/*
 * Turns one polygon's run of vertex indices, with its hole ranges, into closed loops, a unit
 * normal and a point inside each hole loop. Hole and outer edges go into one list without
 * direction, and the loops are then found from that list, so they need not match the ranges given.
 * Each failure ends in the same degenerate-polygon error carrying the polygon's index.
 */
#include <algorithm>

#include "core/tools/triangulate/power_of_two_scaling.hpp"
#include "core/tools/triangulate/preparation.hpp"

namespace vossic::tools::triangulate::preparation {

namespace {

// The Newell vector of the positions of a run, in run order, computed on
// the positions scaled by one power of two (its direction is what counts).
Vector3 newell(std::span<const std::uint32_t> run, std::span<const Vector3> vertices) {
  std::vector<Vector3> points;
  points.reserve(run.size());
  for (const std::uint32_t v : run) points.push_back(vertices[v]);
  const int exponent = normalising_exponent(points);
  Vector3 n;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vector3 a = scaled_by_power_of_two(points[i], exponent);
    const Vector3 b = scaled_by_power_of_two(points[(i + 1) % points.size()], exponent);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

}  // namespace

// Appends the run's edges, starting with the one that closes it from last to first. Repeated
// neighbours add no edge, and the smaller index comes first, so direction is lost: 4, 7, 7, 2
// gives (2,4), (4,7), (2,7).
void loop_edges(std::span<const std::uint32_t> run, std::vector<polygon_loops::EdgeKey>& keys) {
  const std::size_t n = run.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = run[(i + n - 1) % n], b = run[i];
    if (a != b) keys.push_back({std::min(a, b), std::max(a, b)});
  }
}

std::expected<PolygonLoops, TriangulateError> polygon_loops(std::uint32_t polygon, std::span<const std::uint32_t> run,
                                                            std::span<const HoleRange> holes,
                                                            std::span<const Vector3> vertices) {
  const auto degenerate = std::unexpected(TriangulateError::degenerate_polygon(polygon));
  if (run.empty() && holes.empty()) return degenerate;
  std::vector<bool> used(run.size(), false);
  std::vector<polygon_loops::EdgeKey> keys;
  for (const auto& [start, end] : holes) {
    if (end - start < 3) return degenerate;
    // Hole ranges are half-open and must lie within the run, since the fill does not check bounds.
    std::fill(used.begin() + start, used.begin() + end, true);
    loop_edges(run.subspan(start, end - start), keys);
  }
  // The outer run: the first free position and the free ones right after it.
  const auto first_free = std::ranges::find(used, false);
  if (first_free == used.end()) return degenerate;
  const auto outer_start = static_cast<std::size_t>(first_free - used.begin());
  // The outer run stops at the next hole position: with 7 entries and a hole at 4 to 7, it is
  // entries 0 to 3.
  const auto outer_end = static_cast<std::size_t>(std::find(first_free, used.end(), true) - used.begin());
  const auto outer = run.subspan(outer_start, outer_end - outer_start);
  loop_edges(outer, keys);
  if (outer.size() < 3) return degenerate;
  // The keys no longer hold a direction, so the normal's sign comes from the order of the outer
  // run.
  const auto normal = unit_normal(newell(outer, vertices));
  if (!normal) return degenerate;
  auto loops = polygon_loops::find_loops(keys, outer.front());
  if (!loops) return degenerate;
  PolygonLoops result;
  result.normal = *normal;
  for (auto& loop : *loops) {
    if (loop.vertices.size() < 3) return degenerate;
    result.loops.push_back(std::move(loop.vertices));
  }
  // Loop 0 is taken as the outer one and gets no point, so hole_points[l - 1] belongs to loops[l].
  for (std::size_t l = 1; l < result.loops.size(); ++l) {
    const auto point = interior_point(result.loops[l], vertices);
    if (!point) return degenerate;
    result.hole_points.push_back(*point);
  }
  return result;
}

}  // namespace vossic::tools::triangulate::preparation
