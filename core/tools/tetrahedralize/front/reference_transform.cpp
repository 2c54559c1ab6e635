/*
 * Builds orthonormal axes on a triangle and stores them both multiplied and divided by h, so that
 * points map either way without inverting a matrix, singly or in pairs.
 */
#include "core/tools/tetrahedralize/front/reference_transform.hpp"

namespace vossic::tools::tetrahedralize::reference_transform {
namespace {

// The vector divided by its length, unchanged when its length is 0.
Vector3 unit_or_zero(const Vector3& v) {
  const double squared = v.length_squared();
  return squared == 0.0 ? v : v / std::sqrt(squared);
}

}  // namespace

ReferenceTransform ReferenceTransform::create(const Vector3& a, const Vector3& b, const Vector3& c, double h) {
  const Vector3 e1 = unit_or_zero(b - a);
  const Vector3 ac = c - a;
  // Taking out the part of ac along e1 leaves e2 square to it; when nothing is left, e2 and e3 are
  // both zero.
  const Vector3 e2 = unit_or_zero(ac - e1 * e1.dot(ac));
  const Vector3 e3 = e1.cross(e2);
  // h must not be zero. With h = 2, the point a + 2·e1 maps to (1, 0, 0), and world takes it back.
  return {a, {e1 * h, e2 * h, e3 * h}, {e1 / h, e2 / h, e3 / h}};
}

void ReferenceTransform::reference_all(std::span<const Vector3> points, std::span<Vector3> out) const {
  using Pair = double __attribute__((vector_size(16)));
  const auto both = [](double v) { return Pair{v, v}; };
  const Pair ox = both(origin.x), oy = both(origin.y), oz = both(origin.z);
  std::array<std::array<Pair, 3>, 3> rows;
  for (int r = 0; r < 3; ++r) rows[r] = {both(to_reference[r].x), both(to_reference[r].y), both(to_reference[r].z)};
  std::size_t k = 0;
  // The sum k + 1 cannot wrap on an empty span as size - 1 would; five points give pairs at 0 and
  // 2 and leave index 4.
  for (; k + 1 < points.size(); k += 2) {
    const Vector3& p = points[k];
    const Vector3& q = points[k + 1];
    const Pair dx = Pair{p.x, q.x} - ox;
    const Pair dy = Pair{p.y, q.y} - oy;
    const Pair dz = Pair{p.z, q.z} - oz;
    const Pair rx = rows[0][0] * dx + rows[0][1] * dy + rows[0][2] * dz;
    const Pair ry = rows[1][0] * dx + rows[1][1] * dy + rows[1][2] * dz;
    const Pair rz = rows[2][0] * dx + rows[2][1] * dy + rows[2][2] * dz;
    out[k] = {rx[0], ry[0], rz[0]};
    out[k + 1] = {rx[1], ry[1], rz[1]};
  }
  if (k < points.size()) out[k] = reference(points[k]);
}

Vector3 ReferenceTransform::world(const Vector3& q) const {
  return origin + to_world[0] * q.x + to_world[1] * q.y + to_world[2] * q.z;
}

}  // namespace vossic::tools::tetrahedralize::reference_transform
