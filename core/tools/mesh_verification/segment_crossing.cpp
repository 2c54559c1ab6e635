/*
 * Decides whether a segment passes through a polygonal loop by cutting it with the loop's plane
 * and counting the loop's turns around that point in two dimensions. The face test builds on this,
 * asking for a hit on the outer loop and a miss on every hole.
 */
#include "core/tools/mesh_verification/segment_crossing.hpp"

namespace vossic::tools::mesh_verification::segment_crossing {

namespace {

struct Point2 {
  double x;
  double y;
};

// Dropping axis 1 mirrors the outline, which flips the winding's sign; callers may only compare it
// with zero.
Point2 project(const Vector3& p, std::uint8_t dropped_axis) {
  switch (dropped_axis) {
    case 0:
      return {p.y, p.z};
    case 1:
      return {p.x, p.z};
    default:
      return {p.x, p.y};
  }
}

}  // namespace

bool segment_crosses_face(const Vector3& a, const Vector3& b, const Surface& surface, std::uint64_t loop_index) {
  const surface::FaceLoop& loop = surface.loops[loop_index];
  const LoopPlane& plane = loop.plane;
  const double t = plane.normal.dot(plane.centre - a) / plane.normal.dot(b - a);
  if (!(t >= 0.0 && t <= 1.0)) return false;  // NaN too: parallel to the plane
  const auto corners = surface.corner_positions_of(loop.corners);
  if (corners.empty()) return false;

  const Point2 p = project(a + (b - a) * t, plane.dominant_axis);
  int winding = 0;
  // Starting at the last corner brings in the closing side.
  Point2 from = project(corners.back(), plane.dominant_axis);
  for (const Vector3& corner : corners) {
    const Point2 to = project(corner, plane.dominant_axis);
    const double side = (to.x - from.x) * (p.y - from.y) - (p.x - from.x) * (to.y - from.y);
    if (from.y <= p.y) {
      // Half-open in y, so a corner level with p is not counted for both of its sides.
      if (to.y > p.y && side > 0.0) ++winding;
    } else if (to.y <= p.y && side < 0.0) {
      --winding;
    }
    from = to;
  }
  return winding != 0;
}

bool segment_crosses_face_with_holes(const Vector3& a, const Vector3& b, const Surface& surface,
                                     const surface::Face& face) {
  if (!segment_crosses_face(a, b, surface, face.loop_start)) return false;
  for (std::uint64_t hole = face.loop_start + 1; hole < face.loop_end; ++hole) {
    if (segment_crosses_face(a, b, surface, hole)) return false;
  }
  return true;
}

}  // namespace vossic::tools::mesh_verification::segment_crossing
