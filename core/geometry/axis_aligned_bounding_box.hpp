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

  constexpr bool operator==(const AxisAlignedBoundingBox&) const = default;
};

}  // namespace vossic::geometry::axis_aligned_bounding_box

namespace vossic {
using geometry::axis_aligned_bounding_box::AxisAlignedBoundingBox;
}
