#include "core/tools/kernels/triangulate/polygon_shape.hpp"

#include <algorithm>
#include <cmath>

#include "core/geometry/predicates.hpp"

namespace vossic::tools::triangulate {

namespace {

using geometry::predicates::orientation_value;

Vector2 plane_point(const conforming::ConformingPolygon& polygon, std::uint32_t vertex) {
  const Vector3 flat = polygon.flat(vertex);
  return {flat.x, flat.y};
}

// Strictly inside the loop by the crossing rule, decided with the exact
// orientation sign; a point on the loop is not inside.
bool strictly_inside(const conforming::ConformingPolygon& polygon, std::span<const std::uint32_t> loop, Vector2 p) {
  bool inside = false;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Vector2 a = plane_point(polygon, loop[i]);
    const Vector2 b = plane_point(polygon, loop[(i + 1) % loop.size()]);
    if ((a.y > p.y) == (b.y > p.y)) {
      if (a.y == p.y && b.y == p.y && std::fmin(a.x, b.x) <= p.x && p.x <= std::fmax(a.x, b.x)) return false;
      continue;
    }
    const double side = orientation_value(a, b, p);
    if (side == 0.0) return false;
    // Upward edges have the point on their left when they pass right of it.
    if ((side > 0.0) == (b.y > a.y)) inside = !inside;
  }
  return inside;
}

// Twice the signed area of a loop in the plane: positive counter-clockwise.
double twice_signed_area(const conforming::ConformingPolygon& polygon, std::span<const std::uint32_t> loop) {
  double sum = 0.0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Vector2 a = plane_point(polygon, loop[i]);
    const Vector2 b = plane_point(polygon, loop[(i + 1) % loop.size()]);
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

}  // namespace

bool hole_outside_outer_loop(const conforming::ConformingPolygon& polygon) {
  if (polygon.loops.empty()) return false;
  const auto& outer = polygon.loops[0];
  for (std::size_t l = 1; l < polygon.loops.size(); ++l) {
    // A hole that keeps off the outer loop lies wholly on one side of it; one
    // may touch it at corners, which tell nothing.
    const auto& hole = polygon.loops[l];
    const auto off_outer = std::ranges::find_if(hole, [&](std::uint32_t v) { return std::ranges::find(outer, v) == outer.end(); });
    if (off_outer == hole.end()) continue;
    if (!strictly_inside(polygon, outer, plane_point(polygon, *off_outer))) return true;
  }
  return false;
}

bool corner_sharper_than(const conforming::ConformingPolygon& polygon, double degrees) {
  const double c = std::cos(degrees * 0.017453292519943295);
  const double limit = c * c;
  for (std::size_t l = 0; l < polygon.loops.size(); ++l) {
    const auto& loop = polygon.loops[l];
    const double area = twice_signed_area(polygon, loop);
    if (!(area != 0.0)) continue;
    // The polygon lies left of a counter-clockwise outer loop and right of a
    // counter-clockwise hole.
    const double facing = (area > 0.0) == (l == 0) ? 1.0 : -1.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const Vector2 a = plane_point(polygon, loop[(i + loop.size() - 1) % loop.size()]);
      const Vector2 v = plane_point(polygon, loop[i]);
      const Vector2 b = plane_point(polygon, loop[(i + 1) % loop.size()]);
      const Vector2 to_a = a - v, to_b = b - v;
      const double dot = to_a.dot(to_b);
      if (!(dot > 0.0)) continue;  // 90 degrees or more
      const double turn = orientation_value(a, v, b) * facing;
      if (turn < 0.0) continue;  // a reflex corner, seen from the polygon
      if (dot * dot > limit * to_a.length_squared() * to_b.length_squared()) return true;
    }
  }
  return false;
}

}  // namespace vossic::tools::triangulate
