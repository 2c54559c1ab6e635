#include "core/math/matrix3.hpp"

#include <cmath>
#include <utility>

namespace vossic::math {

std::optional<Matrix3> Matrix3::inverse() const {
  const double det = determinant();
  if (det == 0.0) return std::nullopt;
  const double inv = 1.0 / det;
  const Vector3& a = rows[0];
  const Vector3& b = rows[1];
  const Vector3& c = rows[2];
  // The adjugate (transposed cofactors) times 1/det.
  return from_rows(Vector3{b.y * c.z - b.z * c.y, a.z * c.y - a.y * c.z, a.y * b.z - a.z * b.y} * inv,
                   Vector3{b.z * c.x - b.x * c.z, a.x * c.z - a.z * c.x, a.z * b.x - a.x * b.z} * inv,
                   Vector3{b.x * c.y - b.y * c.x, a.y * c.x - a.x * c.y, a.x * b.y - a.y * b.x} * inv);
}

namespace {

constexpr double kPivotFloor = 1e-40;

// NaN never passes: the comparison is false.
bool pivot_usable(double magnitude) { return magnitude > kPivotFloor; }

}  // namespace

std::optional<Vector3> Matrix3::solve(const Vector3& rhs) const {
  double a[3][3] = {{rows[0].x, rows[0].y, rows[0].z},
                    {rows[1].x, rows[1].y, rows[1].z},
                    {rows[2].x, rows[2].y, rows[2].z}};
  double b[3] = {rhs.x, rhs.y, rhs.z};

  for (int col = 0; col < 2; ++col) {
    int pivot = col;
    double best = std::fabs(a[col][col]);
    for (int r = col + 1; r < 3; ++r) {
      // A later row wins only when strictly larger: the earliest row keeps ties.
      if (std::fabs(a[r][col]) > best) {
        best = std::fabs(a[r][col]);
        pivot = r;
      }
    }
    if (!pivot_usable(best)) return std::nullopt;
    if (pivot != col) {
      std::swap(a[pivot], a[col]);
      std::swap(b[pivot], b[col]);
    }
    for (int r = col + 1; r < 3; ++r) {
      const double m = a[r][col] / a[col][col];
      for (int c = col + 1; c < 3; ++c) a[r][c] -= m * a[col][c];
      b[r] -= m * b[col];
    }
  }
  // The last pivot accepts exactly 1e-40, unlike the two before it.
  const double last = std::fabs(a[2][2]);
  if (!(last >= kPivotFloor)) return std::nullopt;

  const double x2 = b[2] / a[2][2];
  const double x1 = (b[1] - a[1][2] * x2) / a[1][1];
  const double x0 = (b[0] - a[0][1] * x1 - a[0][2] * x2) / a[0][0];
  return Vector3{x0, x1, x2};
}

}  // namespace vossic::math
