/*
 * Derives a face's unit normal and centroid from the stored corners alone, with no engine needed.
 * Both functions refuse a face above 3 before it can index the corner table.
 */
#include "core/scene/output/tetrahedron_state.hpp"

#include <cmath>

#include "core/mesh/tetrahedron_faces.hpp"

namespace vossic::scene::output {

using mesh::kFaceCorners;

std::optional<Vector3> TetrahedronState::face_normal(std::uint32_t face) const {
  if (face > 3) return std::nullopt;
  const Vector3& a = corners[kFaceCorners[face][0]];
  const Vector3& b = corners[kFaceCorners[face][1]];
  const Vector3& c = corners[kFaceCorners[face][2]];
  const Vector3 u = b - a;
  const Vector3 v = c - a;
  // The order sets the sign: a = (0,0,0), b = (1,0,0), c = (0,1,0) give v × u = (0,0,-1).
  const Vector3 n = v.cross(u);
  const double length_squared = n.dot(n);
  if (length_squared == 0.0) return Vector3{};
  return n / std::sqrt(length_squared);
}

std::optional<Vector3> TetrahedronState::face_centroid(std::uint32_t face) const {
  if (face > 3) return std::nullopt;
  const Vector3& a = corners[kFaceCorners[face][0]];
  const Vector3& b = corners[kFaceCorners[face][1]];
  const Vector3& c = corners[kFaceCorners[face][2]];
  return (c + (b + a)) / 3.0;
}

}  // namespace vossic::scene::output
