#pragma once

#include <optional>
#include <utility>

#include "core/tools/autocage/triangle_measures.hpp"

namespace vossic::tools::autocage {

// Two points, one on each segment, and the distance between them.
struct SegmentDistance {
  double distance = 0.0;
  Vector3 on_first;
  Vector3 on_second;
};

// The closest points of two segments [p0, p1] and [q0, q1], clamped to both.
// Near-parallel segments (and a zero-length first segment) take the first
// segment's start.
SegmentDistance segment_distance(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1);

// The distance of a point from a triangle. `near` is the point itself, or its
// foot on the triangle's plane when it lies over the triangle;
// `on_triangle` is the triangle's closest point.
struct PointTriangleDistance {
  double distance = 0.0;
  Vector3 near;
  Vector3 on_triangle;
};
PointTriangleDistance point_triangle_distance(const Triangle& triangle, const Vector3& point);
// The same, reading the triangle's measures from its frame.
PointTriangleDistance point_triangle_distance(const Triangle& triangle, const TriangleFrame& frame,
                                              const Vector3& point);

// The first corner of `corners` (in corner order) that lies over `over` and
// closer than `limit` to its plane, with its foot on that plane.
std::optional<std::pair<Vector3, Vector3>> corner_over_triangle(const Triangle& corners, const Triangle& over,
                                                                double limit);
// The same, reading the measures of `over` from its frame.
std::optional<std::pair<Vector3, Vector3>> corner_over_triangle(const Triangle& corners, const Triangle& over,
                                                                const TriangleFrame& frame, double limit);

}  // namespace vossic::tools::autocage
