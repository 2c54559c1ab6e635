#include <algorithm>

#include "core/tools/kernels/triangulate/power_of_two_scaling.hpp"
#include "core/tools/kernels/triangulate/preparation.hpp"
#include "core/tools/kernels/triangulate/touching_loops.hpp"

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

// The loops of runs that touch themselves or each other at vertices: each
// run a walk in run order, the outer one first. The kernel meshes what the
// walks enclose; the seeds mark the regions they leave out: a cycle of the
// outer walk turning against it (a lobe turned inwards) and a cycle of a
// hole turning with it. None when passes cross, an edge joins two vertices
// passed more than once, or a seed cannot be placed.
std::optional<PolygonLoops> touching_loops_of(std::span<const std::uint32_t> outer,
                                              std::span<const std::span<const std::uint32_t>> hole_runs,
                                              std::span<const Vector3> vertices, const Vector3& normal,
                                              const planar_triangulation::CancelFlag& cancel) {
  PolygonLoops result;
  result.normal = normal;
  result.loops.push_back(touching_loops::walk_of_run(outer));
  for (const auto& hole : hole_runs) result.loops.push_back(touching_loops::walk_of_run(hole));
  for (std::size_t l = 0; l < result.loops.size(); ++l) {
    const auto& walk = result.loops[l];
    if (walk.size() < 3) return std::nullopt;
    const auto turn = unit_normal(newell(walk, vertices));
    if (!turn) return std::nullopt;
    for (const auto& cycle : touching_loops::simple_cycles(walk)) {
      if (cycle.size() < 3) continue;  // an edge walked back: refused with the edges
      const double along = newell(cycle, vertices).dot(*turn);
      if (along == 0.0) return std::nullopt;
      if ((along > 0.0) == (l == 0)) continue;
      const auto point = interior_point(cycle, vertices, cancel);
      if (!point) return std::nullopt;
      result.hole_points.push_back(*point);
    }
  }
  if (touching_loops::passes_cross(result.loops, vertices, normal)) return std::nullopt;
  if (touching_loops::shared_vertices_are_joined(result.loops)) return std::nullopt;
  return result;
}

}  // namespace

void loop_edges(std::span<const std::uint32_t> run, std::vector<polygon_loops::EdgeKey>& keys) {
  const std::size_t n = run.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = run[(i + n - 1) % n], b = run[i];
    if (a != b) keys.push_back({std::min(a, b), std::max(a, b)});
  }
}

std::expected<PolygonLoops, TriangulateError> polygon_loops(std::uint32_t polygon, std::span<const std::uint32_t> run,
                                                            std::span<const HoleRange> holes,
                                                            std::span<const Vector3> vertices,
                                                            const planar_triangulation::CancelFlag& cancel) {
  const auto degenerate = std::unexpected(TriangulateError::degenerate_polygon(polygon));
  // A seed that could not be placed because the flag was found set says
  // nothing about the polygon.
  const auto refused = [&]() -> std::unexpected<TriangulateError> {
    if (cancel.load(std::memory_order_relaxed) != 0) {
      return std::unexpected(TriangulateError(TriangulateErrorKind::Cancelled));
    }
    return degenerate;
  };
  if (run.empty() && holes.empty()) return degenerate;
  std::vector<bool> used(run.size(), false);
  std::vector<polygon_loops::EdgeKey> keys;
  std::vector<std::span<const std::uint32_t>> hole_runs;
  for (const auto& [start, end] : holes) {
    if (end - start < 3) return degenerate;
    std::fill(used.begin() + start, used.begin() + end, true);
    hole_runs.push_back(run.subspan(start, end - start));
    loop_edges(hole_runs.back(), keys);
  }
  // The outer run: the first free position and the free ones right after it.
  const auto first_free = std::ranges::find(used, false);
  if (first_free == used.end()) return degenerate;
  const auto outer_start = static_cast<std::size_t>(first_free - used.begin());
  const auto outer_end = static_cast<std::size_t>(std::find(first_free, used.end(), true) - used.begin());
  const auto outer = run.subspan(outer_start, outer_end - outer_start);
  loop_edges(outer, keys);
  if (outer.size() < 3) return degenerate;
  const auto normal = unit_normal(newell(outer, vertices));
  if (!normal) return degenerate;
  if (touching_loops::some_vertex_is_shared(keys)) {
    auto touching = touching_loops_of(outer, hole_runs, vertices, *normal, cancel);
    if (!touching) return refused();
    return std::move(*touching);
  }
  auto loops = polygon_loops::find_loops(keys, outer.front());
  if (!loops) return degenerate;
  PolygonLoops result;
  result.normal = *normal;
  for (auto& loop : *loops) {
    if (loop.vertices.size() < 3) return degenerate;
    result.loops.push_back(std::move(loop.vertices));
  }
  for (std::size_t l = 1; l < result.loops.size(); ++l) {
    const auto point = interior_point(result.loops[l], vertices, cancel);
    if (!point) return refused();
    result.hole_points.push_back(*point);
  }
  return result;
}

}  // namespace vossic::tools::triangulate::preparation
