#pragma once

#include <optional>
#include <span>

#include "core/math/matrix3.hpp"
#include "core/math/vector3.hpp"

namespace vossic::tools::triangulate::polygon_frame {

// The plane of a polygon as a frame: frame coordinates of v are
// rotation·(v − origin); the first two lie in the plane, the third is the
// height along the frame's normal.
struct PolygonFrame {
  // The first point the frame was made from.
  Vector3 origin;
  // Turns the polygon's unit normal (flipped to z ≥ 0) into (0, 0, 1).
  math::Matrix3 rotation;

  // The frame of points p0 … pn−1 from their Newell normal; none for an
  // empty list or a zero (or NaN) normal. A normal and its opposite give the
  // same frame unless the normal lies in the xy-plane.
  static std::optional<PolygonFrame> make(std::span<const Vector3> points);

  // rotation·(v − origin).
  Vector3 to_frame(const Vector3& v) const { return rotation * (v - origin); }
  // origin + rotationᵀ·q: the working-space point of frame coordinates q.
  Vector3 from_frame(const Vector3& q) const { return origin + rotation.transpose() * q; }
};

}  // namespace vossic::tools::triangulate::polygon_frame
