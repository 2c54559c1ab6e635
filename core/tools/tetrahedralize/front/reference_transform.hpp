#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::tetrahedralize::reference_transform {

// The map between world positions and the frame of a base face (A, B, C)
// scaled by the wanted edge length h: A at the origin, B along +x, C in the
// xy plane at positive y, the face normal along +z.
struct ReferenceTransform {
  Vector3 origin;
  // Columns h·e1, h·e2, h·e3, kept as the three axis vectors times h.
  std::array<Vector3, 3> to_world;
  // Rows e1 / h, e2 / h, e3 / h.
  std::array<Vector3, 3> to_reference;

  static ReferenceTransform create(const Vector3& a, const Vector3& b, const Vector3& c, double h);

  // Inline: the rule choice maps every local point three times per base face.
  Vector3 reference(const Vector3& p) const {
    const Vector3 d = p - origin;
    return {to_reference[0].dot(d), to_reference[1].dot(d), to_reference[2].dot(d)};
  }
  Vector3 world(const Vector3& q) const;
  // reference() of every point, into out (as long as points): two points
  // at a time, each lane taking the same operations in the same order.
  void reference_all(std::span<const Vector3> points, std::span<Vector3> out) const;
};

// The patch of front that a star-shaped hole fill closes, numbered locally
// from 1.
struct FaceGroup {
  std::vector<Vector3> points;
  std::vector<std::uint32_t> front_points;
  std::vector<std::array<std::uint32_t, 3>> triangles;
  std::vector<std::uint32_t> face_numbers;
};

}  // namespace vossic::tools::tetrahedralize::reference_transform

namespace vossic::tools::tetrahedralize {
using reference_transform::FaceGroup;
using reference_transform::ReferenceTransform;
}  // namespace vossic::tools::tetrahedralize
