/*
 * Fits a plane to a loop of points by summing over its corners, and measures lengths that would
 * otherwise underflow to zero. LoopPlane::of relies on rescued_length to tell a tiny loop from a
 * degenerate one.
 */
#include "core/tools/mesh_verification/loop_plane.hpp"

#include <cmath>

namespace vossic::tools::mesh_verification::loop_plane {

namespace {

constexpr double rescue_up = 0x1p563;
constexpr double rescue_down = 0x1p-563;

}  // namespace

double rescued_length(const Vector3& v) {
  const double squared = v.length_squared();
  if (squared != 0.0) return std::sqrt(squared);
  // A component of 2^-600 squares to 0, but scaled it is 2^-37 and squares without loss. A zero
  // vector still gives 0.
  return (v * rescue_up).length() * rescue_down;
}

LoopPlane LoopPlane::of(std::span<const Vector3> points) {
  const std::size_t n = points.size();
  // Newell's sums: twice the loop's vector area.
  Vector3 newell;
  Vector3 sum;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3& p = points[i];
    const Vector3& prev = points[(i + n - 1) % n];
    const Vector3& next = points[(i + 1) % n];
    // For the unit square (0,0), (1,0), (1,1), (0,1) the z sum is 2, twice its area.
    newell.x += p.y * (next.z - prev.z);
    newell.y += p.z * (next.x - prev.x);
    newell.z += p.x * (next.y - prev.y);
    sum += p;
  }

  LoopPlane plane;
  const double length = rescued_length(newell);
  if (length == 0.0) {
    plane.degenerate = true;
  } else {
    plane.normal = newell / length;
  }
  // An empty loop would divide by zero here.
  plane.centre = sum / static_cast<double>(n);
  plane.offset = -plane.normal.dot(plane.centre);
  const double ax = std::fabs(plane.normal.x);
  const double ay = std::fabs(plane.normal.y);
  const double az = std::fabs(plane.normal.z);
  plane.dominant_axis = (ax > ay && ax > az) ? 0 : (ay > az ? 1 : 2);
  return plane;
}

}  // namespace vossic::tools::mesh_verification::loop_plane
