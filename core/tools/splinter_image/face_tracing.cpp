#include "core/tools/splinter_image/face_tracing.hpp"

#include <cmath>
#include <utility>
#include <vector>

namespace vossic::tools::splinter_image::face_tracing {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// One edge walked, and the vertex the walk left it from.
struct Step {
  std::uint32_t edge = 0;
  std::uint32_t from = 0;
};

// The next edge clockwise from the way back to `previous`, the first in
// incident order among equal turns, with its turn; nothing at a dead end.
std::optional<std::pair<std::uint32_t, double>> next_edge(const RegionGraph& graph, std::uint32_t previous,
                                                          std::uint32_t current) {
  const Vector2 here = graph.vertices[current].position;
  const Vector2 back = graph.vertices[previous].position - here;
  std::optional<std::pair<std::uint32_t, double>> best;
  for (std::uint32_t edge : graph.vertices[current].incident) {
    const std::uint32_t other = graph.edges[edge].other_end(current);
    if (other == previous) continue;
    const double turn = clockwise_angle(back, graph.vertices[other].position - here);
    if (!best || turn < best->second) best = std::pair{edge, turn};
  }
  return best;
}

std::optional<std::uint32_t>& side_of(RegionGraph& graph, const Step& step) {
  region_graph::Edge& edge = graph.edges[step.edge];
  return edge.lower == step.from ? edge.left : edge.right;
}

}  // namespace

double clockwise_angle(Vector2 w, Vector2 u) {
  const double angle = std::atan2(w.cross(u), w.dot(u));
  return angle > 0.0 ? kTwoPi - angle : -angle;
}

TraceResult trace(RegionGraph& graph, std::uint32_t start_edge, std::uint32_t from, std::uint32_t to,
                  std::size_t step_limit) {
  std::vector<std::uint32_t> loop = {from, to};
  std::vector<Step> walked;
  std::uint32_t previous = from;
  std::uint32_t current = to;
  std::uint32_t arriving = start_edge;
  double turning = 0.0;
  std::size_t steps = 0;
  while (true) {
    auto next = next_edge(graph, previous, current);
    if (!next) {
      // A dead end: turn round on the spot. The way back is walked next, from
      // this vertex with every edge qualifying at a turn of 0.
      turning += kTwoPi;
      walked.push_back({arriving, current});
      loop.push_back(current);
      previous = current;
      continue;
    }
    const auto [edge, turn] = *next;
    turning += turn;
    if (current == from && edge == start_edge) break;
    if (steps == step_limit) return std::unexpected(SplinterImageError::EndlessCycle);
    ++steps;
    const std::uint32_t other = graph.edges[edge].other_end(current);
    walked.push_back({edge, current});
    loop.push_back(other);
    previous = current;
    current = other;
    arriving = edge;
  }
  // The walk stands on `from` again: its last entry is the implied closing
  // step, and the turn there was the closing turn.
  loop.pop_back();
  // Inner cells turn by (n − 2)π in total, the outer boundary by (n + 2)π.
  if (turning > static_cast<double>(loop.size()) * kPi) return TraceResult(std::in_place, std::nullopt);
  const auto face = static_cast<std::uint32_t>(graph.faces.size());
  const Step start{start_edge, from};
  for (const Step& step : walked) {
    auto& side = side_of(graph, step);
    const bool start_side = step.edge == start.edge && step.from == start.from;
    if (side || start_side) return std::unexpected(SplinterImageError::EdgeFaceAlreadySet);
    side = face;
  }
  graph.faces.push_back({std::move(loop)});
  return TraceResult(std::in_place, face);
}

std::expected<void, SplinterImageError> trace_faces(RegionGraph& graph) {
  // Every directed edge is walked at most once by a closing walk.
  const std::size_t step_limit = 2 * graph.live_edge_count();
  for (std::uint32_t v : graph.live_vertices()) {
    for (std::size_t k = 0; k < graph.vertices[v].lower_edges.size(); ++k) {
      const std::uint32_t edge = graph.vertices[v].lower_edges[k];
      const std::uint32_t lower = graph.edges[edge].lower;
      const std::uint32_t upper = graph.edges[edge].upper;
      if (!graph.edges[edge].left) {
        auto face = trace(graph, edge, lower, upper, step_limit);
        if (!face) return std::unexpected(face.error());
        graph.edges[edge].left = *face;
      }
      if (!graph.edges[edge].right) {
        auto face = trace(graph, edge, upper, lower, step_limit);
        if (!face) return std::unexpected(face.error());
        graph.edges[edge].right = *face;
      }
    }
  }
  return {};
}

}  // namespace vossic::tools::splinter_image::face_tracing
