#pragma once

#include <optional>

#include "core/tools/autocage/triangle_measures.hpp"

namespace vossic::tools::autocage {

// A point where the segment [s0, s1] meets the triangle (within 1e-12), or
// nothing. A segment in the triangle's plane reports where it meets an edge
// of the triangle; one lying wholly inside without touching an edge gives
// nothing.
std::optional<Vector3> segment_hits_triangle(const Vector3& s0, const Vector3& s1, const Triangle& triangle);
// The same, reading the triangle's measures from its frame.
std::optional<Vector3> segment_hits_triangle(const Vector3& s0, const Vector3& s1, const Triangle& triangle,
                                             const TriangleFrame& frame);

// A point where two triangles meet, or nothing: the edges of the first
// against the second, then the first two edges of the second against the
// first (in general position two edges always cross, so five tests suffice).
std::optional<Vector3> triangles_intersect(const Triangle& first, const Triangle& second);
// The same, reading the second triangle's measures from its frame.
std::optional<Vector3> triangles_intersect(const Triangle& first, const Triangle& second, const TriangleFrame& frame);
// The same, reading both triangles' measures from their frames.
std::optional<Vector3> triangles_intersect(const Triangle& first, const TriangleFrame& first_frame,
                                           const Triangle& second, const TriangleFrame& second_frame);

}  // namespace vossic::tools::autocage
