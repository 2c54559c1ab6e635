#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "core/error/internal_fault.hpp"
#include "core/math/total_order.hpp"
#include "core/tools/kernels/triangulate/assembly.hpp"

namespace vossic::tools::triangulate::assembly {

namespace {

struct Spoke {
  double angle;
  double distance;
  double height;
};

}  // namespace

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

namespace {

// Coordinates whose magnitude is 0 or within [2^-968, 2^1022): every
// difference of two of them is 0 or at least 2^-1020, and no distance
// overflows, so no spoke weight becomes infinite or NaN.
bool tame_coordinate(double c) {
  const double m = std::fabs(c);
  return m == 0.0 || (m >= 0x1p-968 && m < 0x1p1022);
}

struct PlanarKey {
  double x, y;
  bool operator==(const PlanarKey&) const = default;
};

struct PlanarKeyHash {
  std::size_t operator()(const PlanarKey& k) const {
    return std::hash<double>{}(k.x) * 1000003u ^ std::hash<double>{}(k.y);
  }
};

// In a flat polygon (every height exactly zero) the weighted mean is +0
// whenever every weight is finite: that holds when all coordinates are tame
// and the point is none of the positions. Such points need no spokes, which
// turns meshing an outline of n vertices from n² work into n.
class FlatShortcut {
 public:
  explicit FlatShortcut(std::span<const Vector3> flat_positions) {
    if (flat_positions.size() < 2) return;
    for (const Vector3& q : flat_positions) {
      if (q.z != 0.0 || !tame_coordinate(q.x) || !tame_coordinate(q.y)) return;
    }
    positions_.reserve(flat_positions.size());
    for (const Vector3& q : flat_positions) positions_.insert({q.x, q.y});
    active_ = true;
  }

  // Whether the polygon is flat with tame coordinates.
  bool applies_everywhere() const { return active_; }

  bool applies(double x, double y) const {
    return active_ && tame_coordinate(x) && tame_coordinate(y) && !positions_.contains({x, y});
  }

 private:
  bool active_ = false;
  std::unordered_set<PlanarKey, PlanarKeyHash> positions_;  // lookups only
};

// A point the kernel put on segment k (an edge no other polygon shares) at
// the same fraction of the straight edge in space, so the border follows the
// input edges also where the polygon is not flat.
Vector3 on_border_edge(const conforming::ConformingPolygon& polygon, std::uint32_t k, Vector2 p,
                       std::span<const Vector3> vertices) {
  for (const auto& loop : polygon.loops) {
    if (k >= loop.size()) {
      k -= static_cast<std::uint32_t>(loop.size());
      continue;
    }
    const std::uint32_t a = loop[k], b = loop[(k + 1) % loop.size()];
    error::ensure(a < vertices.size() && b < vertices.size(), "a polygon vertex lies beyond the state's vertices");
    const Vector3 fa = polygon.flat(a), fb = polygon.flat(b);
    const double t = std::hypot(p.x - fa.x, p.y - fa.y) / std::hypot(fb.x - fa.x, fb.y - fa.y);
    return vertices[a] + (vertices[b] - vertices[a]) * t;
  }
  error::fault("a point on a segment the polygon does not have");
}

}  // namespace

std::optional<std::vector<Node>> polygon_nodes(const planar_triangulation::PlanarTriangulation& triangulation,
                                               const conforming::ConformingPolygon& polygon,
                                               std::span<const Vector3> vertices,
                                               const planar_triangulation::CancelFlag& cancel) {
  using Kind = planar_triangulation::VertexOrigin::Kind;
  std::vector<Node> nodes;
  nodes.reserve(triangulation.vertices.size());
  const FlatShortcut flat(polygon.flat_positions);
  for (std::size_t j = 0; j < triangulation.vertices.size(); ++j) {
    const auto origin = triangulation.origins[j];
    if (origin.kind == Kind::Input) {
      const std::uint32_t id = polygon.vertex_ids.at(origin.value);
      error::ensure(id < vertices.size(), "a polygon vertex lies beyond the state's vertices");
      // Exact: shared vertices must come out bit-identical from every polygon.
      nodes.push_back({id, vertices[id]});
      continue;
    }
    // Each interpolation of a bent polygon visits all its vertices.
    if (!flat.applies_everywhere() && cancel.load(std::memory_order_relaxed) != 0) return std::nullopt;
    if (planar_triangulation::cancelled_at(static_cast<std::uint32_t>(j), cancel)) return std::nullopt;
    const Vector2 p = triangulation.vertices[j];
    if (origin.kind == Kind::OnSegment) {
      nodes.push_back({std::nullopt, on_border_edge(polygon, origin.value, p, vertices)});
      continue;
    }
    const double height = flat.applies(p.x, p.y) ? 0.0 : interior_height(polygon.flat_positions, p.x, p.y);
    nodes.push_back({std::nullopt, polygon.frame.from_frame({p.x, p.y, height})});
  }
  return nodes;
}

}  // namespace vossic::tools::triangulate::assembly
