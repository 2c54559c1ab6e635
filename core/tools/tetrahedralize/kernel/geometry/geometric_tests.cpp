#include "core/tools/tetrahedralize/kernel/geometry/geometric_tests.hpp"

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

TriangleSegmentTest::TriangleSegmentTest(const Triangle& triangle)
    : first_(triangle[0]), e1_(triangle[1] - triangle[0]), e2_(triangle[2] - triangle[0]),
      scale_(kParallelRatio * e1_.length() * e2_.length()),
      // The cofactors of the segment's column, as crosses() would form them
      // from the rows (e1, e2 only, each product in the same order).
      t_row_{e1_.y * e2_.z - e2_.y * e1_.z, e2_.x * e1_.z - e1_.x * e2_.z, e1_.x * e2_.y - e2_.x * e1_.y} {}

bool TriangleSegmentTest::crosses(const Vector3& a, const Vector3& b) const {
  const Vector3 d = a - b;
  // Columns a − b, e1, e2.
  const Matrix3 m = Matrix3::from_rows({d.x, e1_.x, e2_.x}, {d.y, e1_.y, e2_.y}, {d.z, e1_.z, e2_.z});
  const double det = m.determinant();
  if (!(std::fabs(det) > scale_ * (b - a).length())) return false;
  // a + t (b − a) = p0 + u e1 + v e2, each unknown from its row of the
  // inverse (the adjugate times 1/det, as Matrix3::inverse rounds it), so
  // that a segment ending short of the plane stops after one row.
  const double inv = 1.0 / det;
  const Vector3& r0 = m.rows[0];
  const Vector3& r1 = m.rows[1];
  const Vector3& r2 = m.rows[2];
  const Vector3 offset = a - first_;
  const double t = (t_row_ * inv).dot(offset);
  if (!(t >= 0.0 && t <= 1.0)) return false;
  const double u = (Vector3{r1.z * r2.x - r1.x * r2.z, r0.x * r2.z - r0.z * r2.x, r0.z * r1.x - r0.x * r1.z} * inv)
                       .dot(offset);
  if (!(u >= 0.0)) return false;
  const double v = (Vector3{r1.x * r2.y - r1.y * r2.x, r0.y * r2.x - r0.x * r2.y, r0.x * r1.y - r0.y * r1.x} * inv)
                       .dot(offset);
  return v >= 0.0 && u + v <= 1.0;
}

bool intersect_triangle_line(const Triangle& triangle, const Vector3& a, const Vector3& b) {
  return TriangleSegmentTest(triangle).crosses(a, b);
}

bool intersect_triangle_triangle(const Triangle& first, const Triangle& second) {
  const double tolerance = kCornerTolerance * (first[0] - first[1]).length();
  for (const Vector3& p : first) {
    for (const Vector3& q : second) {
      if ((p - q).length_squared() < tolerance * tolerance) return false;
    }
  }
  const TriangleSegmentTest first_test(first);
  for (int i = 0; i < 3; ++i) {
    if (first_test.crosses(second[i], second[(i + 1) % 3])) return true;
  }
  const TriangleSegmentTest second_test(second);
  for (int i = 0; i < 3; ++i) {
    if (second_test.crosses(first[i], first[(i + 1) % 3])) return true;
  }
  return false;
}

}  // namespace vossic::tools::tetrahedralize::geometric_tests
