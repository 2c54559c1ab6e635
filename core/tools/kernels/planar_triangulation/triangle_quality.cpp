#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/planar_triangulation/refinement.hpp"

namespace vossic::tools::planar_triangulation::refinement {

using constrained_triangulation::Triangle;
using constrained_triangulation::VertexKind;

namespace {
// Two points on segments that meet count as equally far from the meeting
// end within this relative tolerance of their squared distances.
constexpr double kEqualDistanceLow = 0.999;
constexpr double kEqualDistanceHigh = 1.001;
}  // namespace

void Refinement::test_triangle(std::uint32_t t) {
  const Triangle& triangle = store_.triangle(t);
  const Vector2 p0 = store_.position(triangle.vertices[0]);
  const Vector2 p1 = store_.position(triangle.vertices[1]);
  const Vector2 p2 = store_.position(triangle.vertices[2]);
  const double l01 = (p0 - p1).length_squared();
  const double l12 = (p1 - p2).length_squared();
  const double l20 = (p2 - p0).length_squared();
  // The shortest edge, and the squared cosine of the angle opposite it (the
  // triangle's smallest angle).
  std::uint32_t shortest;
  double shortest_length;
  double cosine_squared;
  if (l01 < l12 && l01 < l20) {
    shortest = 2;
    shortest_length = l01;
    const double d = (p0 - p2).dot(p1 - p2);
    cosine_squared = d * d / (l12 * l20);
  } else if (l12 < l20) {
    shortest = 0;
    shortest_length = l12;
    const double d = (p1 - p0).dot(p2 - p0);
    cosine_squared = d * d / (l01 * l20);
  } else {
    shortest = 1;
    shortest_length = l20;
    const double d = (p0 - p1).dot(p2 - p1);
    cosine_squared = d * d / (l01 * l12);
  }
  if (maximum_area_ && (p0 - p1).cross(p1 - p2) * 0.5 > *maximum_area_) {
    bad_triangles_.push(t, triangle.serial, shortest_length);
    return;
  }
  if (cosine_squared <= good_angle_) return;
  if (!exempt_skinny(triangle, shortest)) bad_triangles_.push(t, triangle.serial, shortest_length);
}

// A small angle between two segments that share an end cannot be repaired:
// every split on one side makes a new small angle on the other. The triangle
// across such a corner, cut at equal distances from it, is left alone.
bool Refinement::exempt_skinny(const Triangle& triangle, std::uint32_t shortest_edge) const {
  if (triangle.subsegments[shortest_edge] != kAbsent) return false;
  const std::uint32_t start = triangle.start(shortest_edge);
  const std::uint32_t end = triangle.end(shortest_edge);
  const VertexKind start_kind = store_.kinds[start];
  const VertexKind end_kind = store_.kinds[end];
  if (start_kind.tag != VertexKind::Tag::OnSegment || end_kind.tag != VertexKind::Tag::OnSegment) return false;
  error::ensure(start_kind.value < segments_.size() && end_kind.value < segments_.size(),
                "a point on a segment names no segment");
  const SegmentEnds first = segments_[start_kind.value];
  const SegmentEnds second = segments_[end_kind.value];
  std::uint32_t shared;
  if (first[0] == second[0] || first[0] == second[1]) {
    shared = first[0];
  } else if (first[1] == second[0] || first[1] == second[1]) {
    shared = first[1];
  } else {
    return false;
  }
  const Vector2 apex = store_.position(shared);
  const double d1 = (apex - store_.position(start)).length_squared();
  const double d2 = (apex - store_.position(end)).length_squared();
  return d1 < kEqualDistanceHigh * d2 && d1 > kEqualDistanceLow * d2;
}

std::expected<void, PlanarError> Refinement::test_new(constrained_triangulation::NewTriangles made) {
  for (std::uint32_t k = 0; k < made.size(); ++k) {
    if (cancelled_at(k, *cancel_)) return std::unexpected(PlanarError::Cancelled);
    test_triangle(made[k]);
  }
  return {};
}

}  // namespace vossic::tools::planar_triangulation::refinement
