#include "core/collision/triangle_intersection.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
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

// Four floats side by side. Each lane takes exactly the scalar operations in
// the scalar order (no contraction), so a lane holds the bits of the scalar
// form; lanes only put independent values together and drop branches.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));

static_assert(sizeof(FloatTriangle) == 9 * sizeof(float), "a triangle's nine coordinates lie back to back");

// Four consecutive floats of a triangle's nine coordinates, from `first`.
Lanes coordinates_from(const FloatTriangle& triangle, int first) {
  Lanes lanes;
  std::memcpy(&lanes, reinterpret_cast<const char*>(triangle.data()) + first * sizeof(float), sizeof(lanes));
  return lanes;
}

// The signed values of the corners of `triangle` against a plane,
// normal·corner − offset, in lanes 0..2 (lane 3 holds another value and is
// never read), snapped to the plane: a lane is kept only where |value| ≥ the
// band, which is false for NaN, so values inside the band and NaN become +0.
Lanes plane_values(const TrianglePlane& plane, const FloatTriangle& triangle) {
  // Coordinates 0..3 are x0 y0 z0 x1, 4..7 y1 z1 x2 y2, 5..8 z1 x2 y2 z2.
  const Lanes low = coordinates_from(triangle, 0);
  const Lanes middle = coordinates_from(triangle, 4);
  const Lanes high = coordinates_from(triangle, 5);
  const Lanes x = __builtin_shufflevector(low, middle, 0, 3, 6, 6);
  const Lanes y = __builtin_shufflevector(low, middle, 1, 4, 7, 7);
  const Lanes z = __builtin_shufflevector(low, high, 2, 4, 7, 7);
  const Lanes values = plane.normal[0] * x + plane.normal[1] * y + plane.normal[2] * z - plane.offset;
  const Lanes magnitude = reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(values) & 0x7fffffff);
  const LaneMask kept = magnitude >= kOnPlaneBand;
  return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(values) & kept);
}

std::array<float, 3> first_three(const Lanes& lanes) { return {lanes[0], lanes[1], lanes[2]}; }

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

// The rest of the test once neither triangle lies strictly on one side of
// the other's plane (`du`: values of the corners of `second` against the plane
// of `first`; `dv`: of `first` against the plane of `second`).
bool straddling_triangles_intersect(const FloatTriangle& first, const TrianglePlane& first_plane,
                                    const std::array<float, 3>& du, const FloatTriangle& second,
                                    const TrianglePlane& second_plane, const std::array<float, 3>& dv) {
  const FloatPoint& n1 = first_plane.normal;
  const FloatPoint& n2 = second_plane.normal;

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
  return triangles_intersect(first, plane_of(first), second, plane_of(second));
}

bool triangles_intersect(const FloatTriangle& first, const TrianglePlane& first_plane, const FloatTriangle& second,
                         const TrianglePlane& second_plane) {
  // Both sides' values are computed together: the second set costs nothing
  // in lanes, and neither has side effects, so rejecting on either (first
  // `du`, then `dv`) answers as testing one after the other.
  const Lanes du = plane_values(first_plane, second);
  const Lanes dv = plane_values(second_plane, first);
  // Strictly on one side: d0·d1 > 0 and d0·d2 > 0, for du in lanes 0, 1
  // and for dv in lanes 2, 3.
  const Lanes left = __builtin_shufflevector(du, dv, 0, 0, 4, 4);
  const Lanes right = __builtin_shufflevector(du, dv, 1, 2, 5, 6);
  const LaneMask positive = left * right > 0.0f;
  if ((positive[0] & positive[1]) | (positive[2] & positive[3])) return false;
  return straddling_triangles_intersect(first, first_plane, first_three(du), second, second_plane, first_three(dv));
}

}  // namespace vossic::collision::triangle_intersection
