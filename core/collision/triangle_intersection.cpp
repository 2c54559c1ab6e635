#include "core/collision/triangle_intersection.hpp"

#include <cmath>
#include <optional>

namespace vossic::collision::triangle_intersection {

namespace {

FloatPoint difference(const FloatPoint& a, const FloatPoint& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

FloatPoint cross(const FloatPoint& a, const FloatPoint& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const FloatPoint& a, const FloatPoint& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Below this magnitude a signed plane value counts as on the plane; it absorbs
// the rounding of nearly touching corners. NaN snaps to the plane as well.
constexpr float kOnPlaneBand = 1e-6f;

float snapped(float value) { return std::fabs(value) < kOnPlaneBand || std::isnan(value) ? 0.0f : value; }

// The signed values of the corners of `triangle` against a plane:
// normal·corner − offset.
std::array<float, 3> plane_values(const TrianglePlane& plane, const FloatTriangle& triangle) {
  return {snapped(dot(plane.normal, triangle[0]) - plane.offset), snapped(dot(plane.normal, triangle[1]) - plane.offset),
          snapped(dot(plane.normal, triangle[2]) - plane.offset)};
}

bool strictly_one_side(const std::array<float, 3>& d) { return d[0] * d[1] > 0.0f && d[0] * d[2] > 0.0f; }

// A triangle's interval on the intersection line in the division-free form:
// the interval ends are (a·x0·x1 + b·x1) / (x0·x1) and (a·x0·x1 + c·x0) / (x0·x1)
// in projected coordinates, kept as numerators so that no division is needed.
struct IntervalTerms {
  float a;
  float b;
  float c;
  float x0;
  float x1;
};

// `p` are the corners projected on the chosen axis, `d` their plane values
// against the other triangle. The reference corner is the one alone on its side
// of the other plane; none when all three values are 0 (coplanar or degenerate).
std::optional<IntervalTerms> interval_terms(const std::array<float, 3>& p, const std::array<float, 3>& d) {
  const auto from_corner = [&](int r, int s, int t) {
    return IntervalTerms{p[r], (p[s] - p[r]) * d[r], (p[t] - p[r]) * d[r], d[r] - d[s], d[r] - d[t]};
  };
  if (d[0] * d[1] > 0.0f) return from_corner(2, 0, 1);
  if (d[0] * d[2] > 0.0f) return from_corner(1, 0, 2);
  if (d[1] * d[2] > 0.0f || d[0] != 0.0f) return from_corner(0, 1, 2);
  if (d[1] != 0.0f) return from_corner(1, 0, 2);
  if (d[2] != 0.0f) return from_corner(2, 0, 1);
  return std::nullopt;
}

void order(float& low, float& high) {
  if (low > high) {
    const float swap = low;
    low = high;
    high = swap;
  }
}

// The rest of the test once the corners of `second` are known not to lie
// strictly on one side of the plane of `first` (their values are `du`).
bool straddling_triangles_intersect(const FloatTriangle& first, const TrianglePlane& first_plane,
                                    const std::array<float, 3>& du, const FloatTriangle& second,
                                    const TrianglePlane& second_plane) {
  const FloatPoint& n1 = first_plane.normal;
  const FloatPoint& n2 = second_plane.normal;
  const std::array<float, 3> dv = plane_values(second_plane, first);
  if (strictly_one_side(dv)) return false;

  // Project on the axis where the intersection line is longest; ties keep the
  // earlier axis.
  const FloatPoint direction = cross(n1, n2);
  int axis = 0;
  float largest = std::fabs(direction[0]);
  if (std::fabs(direction[1]) > largest) {
    largest = std::fabs(direction[1]);
    axis = 1;
  }
  if (std::fabs(direction[2]) > largest) axis = 2;

  const std::array<float, 3> vp{first[0][axis], first[1][axis], first[2][axis]};
  const std::array<float, 3> up{second[0][axis], second[1][axis], second[2][axis]};
  const std::optional<IntervalTerms> one = interval_terms(vp, dv);
  if (!one) return false;
  const std::optional<IntervalTerms> two = interval_terms(up, du);
  if (!two) return false;

  // Both intervals are multiplied by the same factor (x0·x1)·(y0·y1), so their
  // ends compare without dividing; a negative factor flips both alike.
  const float xx = one->x0 * one->x1;
  const float yy = two->x0 * two->x1;
  const float xxyy = xx * yy;

  float first_low = one->a * xxyy + one->b * one->x1 * yy;
  float first_high = one->a * xxyy + one->c * one->x0 * yy;
  float second_low = two->a * xxyy + two->b * xx * two->x1;
  float second_high = two->a * xxyy + two->c * xx * two->x0;
  order(first_low, first_high);
  order(second_low, second_high);

  return second_low <= first_high && first_low <= second_high;
}

}  // namespace

TrianglePlane plane_of(const FloatTriangle& triangle) {
  const FloatPoint normal = cross(difference(triangle[1], triangle[0]), difference(triangle[2], triangle[0]));
  return {normal, dot(normal, triangle[0])};
}

bool triangles_intersect(const FloatTriangle& first, const FloatTriangle& second) {
  const TrianglePlane first_plane = plane_of(first);
  const std::array<float, 3> du = plane_values(first_plane, second);
  if (strictly_one_side(du)) return false;
  // The second plane is only needed past the first rejection.
  return straddling_triangles_intersect(first, first_plane, du, second, plane_of(second));
}

bool triangles_intersect(const FloatTriangle& first, const TrianglePlane& first_plane, const FloatTriangle& second,
                         const TrianglePlane& second_plane) {
  const std::array<float, 3> du = plane_values(first_plane, second);
  if (strictly_one_side(du)) return false;
  return straddling_triangles_intersect(first, first_plane, du, second, second_plane);
}

}  // namespace vossic::collision::triangle_intersection
