#include "core/tools/autocage/intersections.hpp"

#include <array>
#include <cmath>

namespace vossic::tools::autocage {
namespace {

constexpr double eps = 1e-12;

// The point of [s0, s1] that splits it in the ratio of the two signed values.
Vector3 split_point(const Vector3& s0, const Vector3& s1, double v0, double v1) {
  const double lambda = std::abs(v0) / (std::abs(v1) + std::abs(v0));
  return s0 * (1.0 - lambda) + s1 * lambda;
}

// A segment in the triangle's plane against the triangle's edges.
std::optional<Vector3> coplanar_hit(const Vector3& s0, const Vector3& s1, const Triangle& t) {
  for (int k = 0; k < 3; ++k) {
    const Vector3& here = t[k];
    const Vector3& next = t[(k + 1) % 3];
    const Vector3& opposite = t[(k + 2) % 3];
    const Vector3 e = next - here;
    const Vector3 m = unit(e.cross((next - here).cross(opposite - here)));
    const double mu0 = m.dot(s0) - m.dot(here);
    const double mu1 = m.dot(s1) - m.dot(here);
    const double length2 = (here - next).length_squared();
    const auto on_edge = [&](const Vector3& x) {
      return (x - here).length_squared() <= length2 && (x - next).length_squared() <= length2;
    };
    const bool zero0 = std::abs(mu0) < eps;
    const bool zero1 = std::abs(mu1) < eps;
    if (zero0 && zero1) {
      if (on_edge(s0)) return s0;
      if (on_edge(s1)) return s1;
      const double span2 = (s0 - s1).length_squared();
      for (const Vector3& end : {here, next}) {
        if ((end - s0).length_squared() <= span2 && (end - s1).length_squared() <= span2) return end;
      }
    } else if (zero0) {
      if (on_edge(s0)) return s0;
    } else if (zero1) {
      if (on_edge(s1)) return s1;
    } else if ((mu0 >= 0.0 && mu1 <= 0.0) || (mu0 < 0.0 && mu1 >= 0.0)) {
      const Vector3 x = split_point(s0, s1, mu0, mu1);
      if (on_edge(x)) return x;
    }
  }
  return std::nullopt;
}

// Where [s0, s1] meets triangle t of crossing normal n; planes() gives t's
// edge planes, asked only when the segment reaches t's plane.
template <typename Planes>
std::optional<Vector3> hit_given(const Vector3& s0, const Vector3& s1, const Triangle& t, const Vector3& n,
                                 Planes&& planes) {
  const double c = n.dot(t[1]);
  const double sigma0 = n.dot(s0) - c;
  const double sigma1 = n.dot(s1) - c;
  // Written with both comparisons so that a NaN value (a degenerate
  // triangle or a non-finite end) matches no case and meets nothing.
  const bool off0 = std::abs(sigma0) >= eps;
  const bool off1 = std::abs(sigma1) >= eps;
  const bool in0 = std::abs(sigma0) < eps;
  const bool in1 = std::abs(sigma1) < eps;
  if (off0 && off1) {
    if ((sigma0 >= 0.0 && sigma1 > 0.0) || (sigma0 < 0.0 && sigma1 < 0.0)) return std::nullopt;
    const Vector3 x = split_point(s0, s1, sigma0, sigma1);
    if (inside_all(planes(), x, eps)) return x;
    return std::nullopt;
  }
  if (in1 && !in0) {
    if (inside_all(planes(), s1, eps)) return s1;
    return std::nullopt;
  }
  if (in0 && !in1) {
    if (inside_all(planes(), s0, eps)) return s0;
    return std::nullopt;
  }
  if (!(in0 && in1)) return std::nullopt;
  return coplanar_hit(s0, s1, t);
}

// The two triangles' crossing, the edges of a tested by hits_b and the
// first two edges of b by hits_a.
template <typename HitsB, typename HitsA>
std::optional<Vector3> intersect_given(const Triangle& a, const Triangle& b, HitsB&& hits_b, HitsA&& hits_a) {
  for (int k = 0; k < 3; ++k) {
    if (auto x = hits_b(a[k], a[(k + 1) % 3])) return x;
  }
  for (int k = 0; k < 2; ++k) {
    if (auto x = hits_a(b[k], b[(k + 1) % 3])) return x;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Vector3> segment_hits_triangle(const Vector3& s0, const Vector3& s1, const Triangle& t) {
  return hit_given(s0, s1, t, crossing_normal(t), [&] { return UnitPlane::bounding_edges(t); });
}

std::optional<Vector3> segment_hits_triangle(const Vector3& s0, const Vector3& s1, const Triangle& t,
                                             const TriangleFrame& frame) {
  return hit_given(s0, s1, t, frame.crossing, [&]() -> const std::array<UnitPlane, 3>& { return frame.edges; });
}

std::optional<Vector3> triangles_intersect(const Triangle& a, const Triangle& b) {
  // Each triangle's measures are worked out once for all the segments tested
  // against it, and only when a segment needs them.
  struct Measures {
    const Triangle& t;
    std::optional<Vector3> crossing;
    std::optional<std::array<UnitPlane, 3>> edges;
    std::optional<Vector3> hit(const Vector3& s0, const Vector3& s1) {
      if (!crossing) crossing = crossing_normal(t);
      return hit_given(s0, s1, t, *crossing, [&]() -> const std::array<UnitPlane, 3>& {
        if (!edges) edges = UnitPlane::bounding_edges(t);
        return *edges;
      });
    }
  };
  Measures of_a{a, std::nullopt, std::nullopt}, of_b{b, std::nullopt, std::nullopt};
  return intersect_given(
      a, b, [&](const Vector3& s0, const Vector3& s1) { return of_b.hit(s0, s1); },
      [&](const Vector3& s0, const Vector3& s1) { return of_a.hit(s0, s1); });
}

std::optional<Vector3> triangles_intersect(const Triangle& a, const Triangle& b, const TriangleFrame& frame) {
  return intersect_given(
      a, b, [&](const Vector3& s0, const Vector3& s1) { return segment_hits_triangle(s0, s1, b, frame); },
      [&](const Vector3& s0, const Vector3& s1) { return segment_hits_triangle(s0, s1, a); });
}

std::optional<Vector3> triangles_intersect(const Triangle& a, const TriangleFrame& a_frame, const Triangle& b,
                                           const TriangleFrame& b_frame) {
  return intersect_given(
      a, b, [&](const Vector3& s0, const Vector3& s1) { return segment_hits_triangle(s0, s1, b, b_frame); },
      [&](const Vector3& s0, const Vector3& s1) { return segment_hits_triangle(s0, s1, a, a_frame); });
}

}  // namespace vossic::tools::autocage
