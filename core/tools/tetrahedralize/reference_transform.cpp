#include "core/tools/tetrahedralize/reference_transform.hpp"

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
  const Vector3 e2 = unit_or_zero(ac - e1 * e1.dot(ac));
  const Vector3 e3 = e1.cross(e2);
  return {a, {e1 * h, e2 * h, e3 * h}, {e1 / h, e2 / h, e3 / h}};
}

// Built twice, for the baseline x86-64 and for machines with AVX, picked
// when the library loads: four points a step where AVX has the width. The
// vector forms round as the scalar ones and products and sums are never
// fused, so both builds give the same bits.
#if defined(__x86_64__) && !defined(VOSSIC_NO_TARGET_CLONES)
__attribute__((target_clones("avx", "default")))
#endif
void ReferenceTransform::reference_all(std::span<const Vector3> points, std::span<Vector3> out) const {
  using Quad = double __attribute__((vector_size(32)));
  const Quad ox{origin.x, origin.x, origin.x, origin.x};
  const Quad oy{origin.y, origin.y, origin.y, origin.y};
  const Quad oz{origin.z, origin.z, origin.z, origin.z};
  std::array<std::array<Quad, 3>, 3> rows;
  for (int r = 0; r < 3; ++r) {
    for (int a = 0; a < 3; ++a) {
      const double v = to_reference[r][a];
      rows[r][a] = Quad{v, v, v, v};
    }
  }
  std::size_t k = 0;
  for (; k + 3 < points.size(); k += 4) {
    const Vector3* p = points.data() + k;
    const Quad dx = Quad{p[0].x, p[1].x, p[2].x, p[3].x} - ox;
    const Quad dy = Quad{p[0].y, p[1].y, p[2].y, p[3].y} - oy;
    const Quad dz = Quad{p[0].z, p[1].z, p[2].z, p[3].z} - oz;
    const Quad rx = rows[0][0] * dx + rows[0][1] * dy + rows[0][2] * dz;
    const Quad ry = rows[1][0] * dx + rows[1][1] * dy + rows[1][2] * dz;
    const Quad rz = rows[2][0] * dx + rows[2][1] * dy + rows[2][2] * dz;
    for (int lane = 0; lane < 4; ++lane) out[k + lane] = {rx[lane], ry[lane], rz[lane]};
  }
  for (; k < points.size(); ++k) out[k] = reference(points[k]);
}

Vector3 ReferenceTransform::world(const Vector3& q) const {
  return origin + to_world[0] * q.x + to_world[1] * q.y + to_world[2] * q.z;
}

}  // namespace vossic::tools::tetrahedralize::reference_transform
