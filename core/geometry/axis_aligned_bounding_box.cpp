#include "core/geometry/axis_aligned_bounding_box.hpp"

#include <cmath>

namespace vossic::geometry::axis_aligned_bounding_box {

AxisAlignedBoundingBox AxisAlignedBoundingBox::of_points(std::span<const Vector3> points) {
  AxisAlignedBoundingBox box;
  for (const Vector3& p : points) box.add_point(p);
  return box;
}

namespace {

// fmin and fmax by compares, as the C library computes them (a call each
// cost more than the box's own work): of two numbers the first when it is
// smaller (larger), else the second, and the other operand when one is NaN.
double smaller_number(double a, double b) { return (a < b || b != b) ? a : b; }
double larger_number(double a, double b) { return (a > b || b != b) ? a : b; }

}  // namespace

void AxisAlignedBoundingBox::add_point(const Vector3& p) {
  minimum = {smaller_number(minimum.x, p.x), smaller_number(minimum.y, p.y), smaller_number(minimum.z, p.z)};
  maximum = {larger_number(maximum.x, p.x), larger_number(maximum.y, p.y), larger_number(maximum.z, p.z)};
}

void AxisAlignedBoundingBox::add_box(const AxisAlignedBoundingBox& other) {
  add_point(other.minimum);
  add_point(other.maximum);
}

bool AxisAlignedBoundingBox::contains(const Vector3& p) const {
  return minimum.x <= p.x && p.x <= maximum.x && minimum.y <= p.y && p.y <= maximum.y &&
         minimum.z <= p.z && p.z <= maximum.z;
}

}  // namespace vossic::geometry::axis_aligned_bounding_box
