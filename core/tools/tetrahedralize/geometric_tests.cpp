#include "core/tools/tetrahedralize/geometric_tests.hpp"

#include <cmath>

#include "core/math/matrix3.hpp"

namespace vossic::tools::tetrahedralize::geometric_tests {
namespace {

// Relative size below which a segment counts as parallel to a triangle.
constexpr double kParallelRatio = 1e-10;
// Distance, relative to a triangle's first edge, within which corners count
// as the same point.
constexpr double kCornerTolerance = 1e-8;

}  // namespace

std::optional<Vector3> sphere_centre(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  const Vector3 a = p1 - p0;
  const Vector3 b = p2 - p0;
  const Vector3 c = p3 - p0;
  const std::optional<Vector3> offset = Matrix3::from_rows(a, b, c).solve(
      Vector3{a.length_squared() / 2, b.length_squared() / 2, c.length_squared() / 2});
  if (!offset) return std::nullopt;
  return p0 + *offset;
}

bool intersect_triangle_line(const Triangle& triangle, const Vector3& a, const Vector3& b) {
  const Vector3 e1 = triangle[1] - triangle[0];
  const Vector3 e2 = triangle[2] - triangle[0];
  const Vector3 d = a - b;
  // Columns a − b, e1, e2.
  const Matrix3 m = Matrix3::from_rows({d.x, e1.x, e2.x}, {d.y, e1.y, e2.y}, {d.z, e1.z, e2.z});
  if (!(std::fabs(m.determinant()) > kParallelRatio * e1.length() * e2.length() * (b - a).length())) return false;
  const std::optional<Matrix3> inverse = m.inverse();
  if (!inverse) return false;
  // a + t (b − a) = p0 + u e1 + v e2.
  const Vector3 tuv = *inverse * (a - triangle[0]);
  const double t = tuv.x;
  const double u = tuv.y;
  const double v = tuv.z;
  return t >= 0.0 && t <= 1.0 && u >= 0.0 && v >= 0.0 && u + v <= 1.0;
}

bool intersect_triangle_triangle(const Triangle& first, const Triangle& second) {
  const double tolerance = kCornerTolerance * (first[0] - first[1]).length();
  for (const Vector3& p : first) {
    for (const Vector3& q : second) {
      if ((p - q).length_squared() < tolerance * tolerance) return false;
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (intersect_triangle_line(first, second[i], second[(i + 1) % 3])) return true;
  }
  for (int i = 0; i < 3; ++i) {
    if (intersect_triangle_line(second, first[i], first[(i + 1) % 3])) return true;
  }
  return false;
}

}  // namespace vossic::tools::tetrahedralize::geometric_tests
