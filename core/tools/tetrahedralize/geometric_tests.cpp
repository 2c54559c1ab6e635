#include "core/tools/tetrahedralize/geometric_tests.hpp"

#include <cmath>
#include <cstdint>

#include "core/math/matrix3.hpp"

namespace vossic::tools::tetrahedralize::geometric_tests {
namespace {

// Relative size below which a segment counts as parallel to a triangle.
constexpr double kParallelRatio = 1e-10;
// Distance, relative to a triangle's first edge, within which corners count
// as the same point.
constexpr double kCornerTolerance = 1e-8;

}  // namespace

namespace {

// Two doubles side by side; each lane rounds as the scalar operation.
using Pair = double __attribute__((vector_size(16)));
using PairMask = std::int64_t __attribute__((vector_size(16)));

// A row of the system with its right-hand side: (a0, a1) and (a2, b).
struct Row {
  Pair low;
  Pair high;
};

Row pick(bool take, const Row& when, const Row& otherwise) {
  const PairMask mask = PairMask{} - static_cast<std::int64_t>(take);
  return {mask ? when.low : otherwise.low, mask ? when.high : otherwise.high};
}

// Matrix3::solve's elimination, operation for operation and with the same
// pivots, but with the rows picked by masks: which row pivots is a coin
// toss on the cells of a Delaunay insertion, and the branches and the row
// swaps through memory were most of the time of a new cell's sphere.
std::optional<Vector3> solve_rows(Row r0, Row r1, Row r2) {
  constexpr double kPivotFloor = 1e-40;
  // First column: the largest magnitude pivots, the earliest row on ties.
  const double m0 = std::fabs(r0.low[0]);
  const double m1 = std::fabs(r1.low[0]);
  const double m2 = std::fabs(r2.low[0]);
  const bool second = m1 > m0;
  const double best = second ? m1 : m0;
  const bool third = m2 > best;
  const bool first_usable = (third ? m2 : best) > kPivotFloor;
  // The pivot row swaps with the first.
  const Row top = pick(third, r2, pick(second, r1, r0));
  const Row middle = pick(second && !third, r0, r1);
  Row bottom = pick(third, r0, r2);
  const Pair factors = Pair{middle.low[0], bottom.low[0]} / Pair{top.low[0], top.low[0]};
  Row lower_middle{middle.low - factors[0] * top.low, middle.high - factors[0] * top.high};
  bottom = {bottom.low - factors[1] * top.low, bottom.high - factors[1] * top.high};
  // Second column.
  const bool swap = std::fabs(bottom.low[1]) > std::fabs(lower_middle.low[1]);
  const bool second_usable = std::fabs(swap ? bottom.low[1] : lower_middle.low[1]) > kPivotFloor;
  const Row pivot = pick(swap, bottom, lower_middle);
  const Row last_row = pick(swap, lower_middle, bottom);
  const double factor = last_row.low[1] / pivot.low[1];
  const Pair last = last_row.high - factor * pivot.high;
  // The last pivot accepts exactly the floor, unlike the two before it.
  if (!(first_usable && second_usable && std::fabs(last[0]) >= kPivotFloor)) return std::nullopt;
  const double x2 = last[1] / last[0];
  const double x1 = (pivot.high[1] - pivot.high[0] * x2) / pivot.low[1];
  const double x0 = (top.high[1] - top.low[1] * x1 - top.high[0] * x2) / top.low[0];
  return Vector3{x0, x1, x2};
}

}  // namespace

std::optional<Vector3> sphere_centre(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  const Vector3 a = p1 - p0;
  const Vector3 b = p2 - p0;
  const Vector3 c = p3 - p0;
  const std::optional<Vector3> offset = solve_rows({Pair{a.x, a.y}, Pair{a.z, a.length_squared() / 2}},
                                                   {Pair{b.x, b.y}, Pair{b.z, b.length_squared() / 2}},
                                                   {Pair{c.x, c.y}, Pair{c.z, c.length_squared() / 2}});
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
