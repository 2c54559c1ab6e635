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

Vector3 ReferenceTransform::world(const Vector3& q) const {
  return origin + to_world[0] * q.x + to_world[1] * q.y + to_world[2] * q.z;
}

}  // namespace vossic::tools::tetrahedralize::reference_transform
