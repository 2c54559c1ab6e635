#pragma once

#include <limits>
#include <span>

#include "core/math/vector3.hpp"

namespace vossic::geometry::axis_aligned_bounding_box {

// A minimum and a maximum corner. The empty box has the minimum at the largest
// finite double and the maximum at its negative, so the first point added
// becomes both corners.
struct AxisAlignedBoundingBox {
  Vector3 minimum{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                  std::numeric_limits<double>::max()};
  Vector3 maximum{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                  -std::numeric_limits<double>::max()};

  static constexpr AxisAlignedBoundingBox empty() { return {}; }
  // The box (p, p).
  static constexpr AxisAlignedBoundingBox point(const Vector3& p) { return {p, p}; }
  // The box of the points (the empty box for none).
  static AxisAlignedBoundingBox of_points(std::span<const Vector3> points);

  // Grows by a point with component-wise minimum and maximum; a NaN
  // component of the point leaves that component of the box unchanged.
  void add_point(const Vector3& point);
  // Grows to enclose another box, by the same rule.
  void add_box(const AxisAlignedBoundingBox& other);

  // True when the closed boxes share a point. Inline: the crossing searches
  // ask it for every face they meet.
  bool overlaps(const AxisAlignedBoundingBox& o) const {
    return minimum.x <= o.maximum.x && o.minimum.x <= maximum.x && minimum.y <= o.maximum.y &&
           o.minimum.y <= maximum.y && minimum.z <= o.maximum.z && o.minimum.z <= maximum.z;
  }
  // True when the point lies in the closed box.
  bool contains(const Vector3& point) const;

  // Whether the boxes are more than `reach` apart on some axis: then no
  // point of one lies within `reach` of a point of the other.
  constexpr bool apart(const AxisAlignedBoundingBox& other, double reach) const {
    return other.minimum.x - maximum.x > reach || minimum.x - other.maximum.x > reach ||
           other.minimum.y - maximum.y > reach || minimum.y - other.maximum.y > reach ||
           other.minimum.z - maximum.z > reach || minimum.z - other.maximum.z > reach;
  }

  // The squared distance from a point to the box (0 inside it).
  constexpr double squared_distance(const Vector3& p) const {
    const auto out = [](double v, double lo, double hi) { return v < lo ? lo - v : v > hi ? v - hi : 0.0; };
    const double dx = out(p.x, minimum.x, maximum.x), dy = out(p.y, minimum.y, maximum.y),
                 dz = out(p.z, minimum.z, maximum.z);
    return dx * dx + dy * dy + dz * dz;
  }

  constexpr bool operator==(const AxisAlignedBoundingBox&) const = default;
};

}  // namespace vossic::geometry::axis_aligned_bounding_box

namespace vossic {
using geometry::axis_aligned_bounding_box::AxisAlignedBoundingBox;
}
