#include "core/geometry/axis_aligned_bounding_box.hpp"

#include <cmath>

namespace vossic::geometry::axis_aligned_bounding_box {

AxisAlignedBoundingBox AxisAlignedBoundingBox::of_points(std::span<const Vector3> points) {
  AxisAlignedBoundingBox box;
  for (const Vector3& p : points) box.add_point(p);
  return box;
}

void AxisAlignedBoundingBox::add_point(const Vector3& p) {
  // fmin and fmax return the other operand when one is NaN.
  minimum = {std::fmin(minimum.x, p.x), std::fmin(minimum.y, p.y), std::fmin(minimum.z, p.z)};
  maximum = {std::fmax(maximum.x, p.x), std::fmax(maximum.y, p.y), std::fmax(maximum.z, p.z)};
}

void AxisAlignedBoundingBox::add_box(const AxisAlignedBoundingBox& other) {
  add_point(other.minimum);
  add_point(other.maximum);
}

bool AxisAlignedBoundingBox::overlaps(const AxisAlignedBoundingBox& o) const {
  return minimum.x <= o.maximum.x && o.minimum.x <= maximum.x && minimum.y <= o.maximum.y &&
         o.minimum.y <= maximum.y && minimum.z <= o.maximum.z && o.minimum.z <= maximum.z;
}

bool AxisAlignedBoundingBox::contains(const Vector3& p) const {
  return minimum.x <= p.x && p.x <= maximum.x && minimum.y <= p.y && p.y <= maximum.y &&
         minimum.z <= p.z && p.z <= maximum.z;
}

}  // namespace vossic::geometry::axis_aligned_bounding_box
