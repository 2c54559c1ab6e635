/*
 * Turns the vertices of a flat triangulation back into nodes in space. Input vertices keep their
 * id and exact position; the others get a height blended from the polygon's vertices and are
 * mapped back through its frame. Nodes keep the triangulation's order, so an index into one fits
 * the other.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/error/internal_fault.hpp"
#include "core/math/total_order.hpp"
#include "core/tools/triangulate/assembly.hpp"

namespace vossic::tools::triangulate::assembly {

namespace {

struct Spoke {
  double angle;
  double distance;
  double height;
};

}  // namespace

// Averages the vertex heights, weighting each by the angle between its two neighbours as seen from
// (x, y), divided by its distance. From the centre of a square with heights 0, 0, 0 and 4 all
// weights are equal, giving 1. The point must not coincide with a vertex, or the division is by
// zero.
double interior_height(std::span<const Vector3> flat_positions, double x, double y) {
  const std::size_t n = flat_positions.size();
  error::ensure(n != 1, "an interior height over a single vertex");
  std::vector<Spoke> spokes;
  spokes.reserve(n);
  for (const Vector3& q : flat_positions) {
    spokes.push_back({std::atan2(q.y - y, q.x - x), std::hypot(q.x - x, q.y - y), q.z});
  }
  std::ranges::stable_sort(spokes, math::total_order_less, &Spoke::angle);
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  double weighted = 0.0, total = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double span;
    if (i == 0) {
      // Angles jump by a full turn between the last spoke and the first, so both ends add it back;
      // this also needs a second spoke, hence the check above.
      span = spokes[1].angle + kTwoPi - spokes[n - 1].angle;
    } else if (i == n - 1) {
      span = spokes[0].angle + kTwoPi - spokes[n - 2].angle;
    } else {
      span = std::fabs(spokes[i + 1].angle - spokes[i - 1].angle);
    }
    const double weight = span / spokes[i].distance;
    weighted += weight * spokes[i].height;
    total += weight;
  }
  return weighted / total;
}

std::vector<Node> polygon_nodes(const planar_triangulation::PlanarTriangulation& triangulation,
                                const conforming::ConformingPolygon& polygon, std::span<const Vector3> vertices) {
  using Kind = planar_triangulation::VertexOrigin::Kind;
  std::vector<Node> nodes;
  nodes.reserve(triangulation.vertices.size());
  for (std::size_t j = 0; j < triangulation.vertices.size(); ++j) {
    const auto origin = triangulation.origins[j];
    if (origin.kind == Kind::Input) {
      const std::uint32_t id = polygon.vertex_ids.at(origin.value);
      error::ensure(id < vertices.size(), "a polygon vertex lies beyond the state's vertices");
      // Exact: shared vertices must come out bit-identical from every polygon.
      nodes.push_back({id, vertices[id]});
      continue;
    }
    const Vector2 p = triangulation.vertices[j];
    const double height = interior_height(polygon.flat_positions, p.x, p.y);
    nodes.push_back({std::nullopt, polygon.frame.from_frame({p.x, p.y, height})});
  }
  return nodes;
}

}  // namespace vossic::tools::triangulate::assembly
