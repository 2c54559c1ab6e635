/*
 * Builds a polygon's working data and measures its area in the plane of its frame. Loop edges are
 * first numbered through the shared edge table, then vertices get dense local indices, and hole
 * seeds go through the same frame, so loops, points and seeds share one coordinate system. Area
 * queries look each loop vertex up by its local index and therefore need it registered beforehand.
 */
#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/index/pair_key.hpp"
#include "core/tools/kernels/triangulate/conforming.hpp"

namespace vossic::tools::triangulate::conforming {

namespace {

constexpr const char* kNoEntry = "no entry found for key";

// The shoelace area of one loop in the frame's plane.
double loop_area(const ConformingPolygon& polygon, std::span<const std::uint32_t> loop) {
  const std::size_t n = loop.size();
  if (n < 3) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3 a = polygon.flat(loop[i]);
    const Vector3 b = polygon.flat(loop[(i + 1) % n]);
    sum += a.x * b.y - b.x * a.y;
  }
  // The absolute value makes the area independent of the loop's direction. For the unit square
  // (0,0), (1,0), (1,1), (0,1) the terms are 0, 1, 1, 0, so the area is 2 / 2 = 1.
  return std::fabs(sum) / 2.0;
}

}  // namespace

ConformingPolygon ConformingPolygon::make(std::vector<std::vector<std::uint32_t>> loops,
                                          const EdgeNumbers& edge_numbers, std::span<const Vector3> vertices,
                                          const polygon_frame::PolygonFrame& frame,
                                          std::span<const Vector3> hole_points, const Vector3& normal) {
  ConformingPolygon polygon;
  // Must be set before any vertex is registered, since registration projects through this member.
  polygon.frame = frame;
  polygon.normal = normal;
  for (const auto& loop : loops) {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(loop.size());
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const std::uint32_t a = loop[i], b = loop[(i + 1) % loop.size()];
      const auto found = edge_numbers.find(index::pair_key(std::min(a, b), std::max(a, b)));
      error::ensure(found != edge_numbers.end(), kNoEntry);
      numbers.push_back(found->second);
    }
    polygon.loop_edges.push_back(std::move(numbers));
  }
  polygon.loops = std::move(loops);
  for (const auto& loop : polygon.loops) {
    for (const std::uint32_t vertex : loop) {
      error::ensure(vertex < vertices.size(), "a loop vertex lies beyond the state's vertices");
      polygon.register_vertex(vertex, vertices[vertex]);
    }
  }
  for (const Vector3& point : hole_points) {
    const Vector3 flat = frame.to_frame(point);
    polygon.holes.push_back({flat.x, flat.y});
  }
  return polygon;
}

void ConformingPolygon::register_vertex(std::uint32_t vertex, const Vector3& position) {
  const auto local = static_cast<std::uint32_t>(vertex_ids.size());
  // A vertex that loops pass more than once keeps its first index and position; adding it again
  // would break the match between local indices and list positions.
  if (!local_index.get_or_insert_with({vertex}, [&] { return local; }).second) return;
  vertex_ids.push_back(vertex);
  flat_positions.push_back(frame.to_frame(position));
}

std::uint32_t ConformingPolygon::local(std::uint32_t vertex) const {
  const std::uint32_t* found = local_index.get({vertex});
  error::ensure(found != nullptr, kNoEntry);
  return *found;
}

double ConformingPolygon::flat_area() const {
  if (loops.empty()) return 0.0;
  double holes_area = 0.0;
  for (std::size_t l = 1; l < loops.size(); ++l) holes_area += loop_area(*this, loops[l]);
  return loop_area(*this, loops[0]) - holes_area;
}

double ConformingState::flat_area() const {
  // −0.0 is the neutral start of a floating-point sum: starting from +0.0 would turn a total of
  // −0.0 into +0.0.
  double total = -0.0;
  for (const ConformingPolygon& polygon : polygons) total += polygon.flat_area();
  return total;
}

}  // namespace vossic::tools::triangulate::conforming
