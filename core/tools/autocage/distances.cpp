#include "core/tools/autocage/distances.hpp"

#include <cmath>

namespace vossic::tools::autocage {

SegmentDistance segment_distance(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1) {
  constexpr double eps = 1e-12;
  const Vector3 u = p1 - p0;
  const Vector3 v = q1 - q0;
  const Vector3 w = p0 - q0;
  const double a = u.dot(u);
  const double b = u.dot(v);
  const double c = v.dot(v);
  const double d = u.dot(w);
  const double e = v.dot(w);
  const double big_d = a * c - b * b;
  double s_n, s_d, t_n, t_d;
  if (big_d < eps) {
    s_n = 0.0;
    s_d = 1.0;
    t_n = e;
    t_d = c;
  } else {
    s_d = t_d = big_d;
    s_n = b * e - c * d;
    t_n = a * e - b * d;
    if (s_n < 0.0) {
      s_n = 0.0;
      t_n = e;
      t_d = c;
    } else if (s_n > s_d) {
      s_n = s_d;
      t_n = e + b;
      t_d = c;
    }
  }
  if (t_n < 0.0) {
    t_n = 0.0;
    if (-d < 0.0) {
      s_n = 0.0;
    } else if (-d > a) {
      s_n = s_d;
    } else {
      s_n = -d;
      s_d = a;
    }
  } else if (t_n > t_d) {
    t_n = t_d;
    const double r = -d + b;
    if (r < 0.0) {
      s_n = 0.0;
    } else if (r > a) {
      s_n = s_d;
    } else {
      s_n = r;
      s_d = a;
    }
  }
  const double s = std::abs(s_n) < eps ? 0.0 : s_n / s_d;
  const double t = std::abs(t_n) < eps ? 0.0 : t_n / t_d;
  SegmentDistance result;
  result.on_first = p0 + u * s;
  const Vector3 between = w + u * s - v * t;
  result.on_second = result.on_first - between;
  result.distance = between.length();
  return result;
}

namespace {

// segment_distance(p, p, q0, q1) for finite points (in the cage's units,
// far from overflow), without the terms that a first segment of no length
// makes zero: the same values bit for bit (the zero offsets are still added,
// as they turn a -0 coordinate into +0).
SegmentDistance point_segment_distance(const Vector3& p, const Vector3& q0, const Vector3& q1) {
  constexpr double eps = 1e-12;
  const Vector3 zero{};
  const Vector3 v = q1 - q0;
  const Vector3 w = p - q0;
  const double c = v.dot(v);
  double t_n = v.dot(w);
  if (t_n < 0.0) {
    t_n = 0.0;
  } else if (t_n > c) {
    t_n = c;
  }
  const double t = std::abs(t_n) < eps ? 0.0 : t_n / c;
  SegmentDistance result;
  result.on_first = p + zero;
  const Vector3 between = w + zero - v * t;
  result.on_second = result.on_first - between;
  result.distance = between.length();
  return result;
}

// The distance of p from triangle t with edge planes `planes`; normal()
// gives t's plane_normal, asked only when p lies over t.
template <typename Normal>
PointTriangleDistance distance_over_planes(const Triangle& t, const std::array<UnitPlane, 3>& planes,
                                           Normal&& normal, const Vector3& p) {
  // Asked as "outside no plane", so a degenerate triangle (NaN planes) takes
  // this branch and answers a NaN distance, which minimum-keeping callers skip.
  const bool outside = planes[0].value(p) > 0.0 || planes[1].value(p) > 0.0 || planes[2].value(p) > 0.0;
  if (!outside) {
    const Vector3 n = normal();
    const double sigma = n.dot(p) - n.dot(t[0]);
    const Vector3 foot = p - n * sigma;
    return {std::abs(sigma), foot, foot};
  }
  PointTriangleDistance best;
  const bool finite = p.is_finite() && t[0].is_finite() && t[1].is_finite() && t[2].is_finite();
  for (int k = 0; k < 3; ++k) {
    const SegmentDistance s =
        finite ? point_segment_distance(p, t[k], t[(k + 1) % 3]) : segment_distance(p, p, t[k], t[(k + 1) % 3]);
    if (k == 0 || s.distance < best.distance) best = {s.distance, p, s.on_second};
  }
  return best;
}

// The first corner over the triangle with edge planes `planes`, normal n
// and first corner `first`, closer than limit to its plane.
std::optional<std::pair<Vector3, Vector3>> corner_over_planes(const Triangle& corners,
                                                              const std::array<UnitPlane, 3>& planes,
                                                              const Vector3& n, const Vector3& first, double limit) {
  const double beta = n.dot(first);
  for (const Vector3& a : corners) {
    const double height = n.dot(a) - beta;
    if (inside_all(planes, a, 0.0) && std::abs(height) < limit) return std::pair{a, a - n * height};
  }
  return std::nullopt;
}

}  // namespace

PointTriangleDistance point_triangle_distance(const Triangle& t, const Vector3& p) {
  return distance_over_planes(t, UnitPlane::bounding_edges(t), [&] { return plane_normal(t); }, p);
}

PointTriangleDistance point_triangle_distance(const Triangle& t, const TriangleFrame& frame, const Vector3& p) {
  return distance_over_planes(t, frame.edges, [&] { return frame.normal; }, p);
}

std::optional<std::pair<Vector3, Vector3>> corner_over_triangle(const Triangle& corners, const Triangle& over,
                                                                double limit) {
  return corner_over_planes(corners, UnitPlane::bounding_edges(over), plane_normal(over), over[0], limit);
}

std::optional<std::pair<Vector3, Vector3>> corner_over_triangle(const Triangle& corners, const Triangle& over,
                                                                const TriangleFrame& frame, double limit) {
  return corner_over_planes(corners, frame.edges, frame.normal, over[0], limit);
}

}  // namespace vossic::tools::autocage
