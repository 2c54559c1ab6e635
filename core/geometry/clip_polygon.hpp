#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/math/vector3.hpp"

namespace vossic::geometry::clip_polygon {

// The plane n·p = c; the signed distance of p is n·p − c.
struct ClipPlane {
  Vector3 normal;
  double offset = 0.0;

  constexpr double distance(const Vector3& p) const { return normal.dot(p) - offset; }
};

// A convex polygon of at most 12 vertices in fixed storage, so clipping in
// the overlap test never allocates. The vertices are the first `count` slots.
struct ClipPolygon {
  static constexpr std::uint32_t kCapacity = 12;

  std::array<Vector3, kCapacity> vertices{};
  std::uint32_t count = 0;

  // The polygon with the given vertices (at most 12, else an internal fault).
  static ClipPolygon from_vertices(std::span<const Vector3> points);

  std::span<const Vector3> points() const { return {vertices.data(), count}; }
  bool is_empty() const { return count == 0; }

  // The part on the side n·p − c ≥ −tolerance, by a Sutherland–Hodgman pass
  // with a dead band of width `tolerance` (≥ 0) on each side of the plane: a
  // vertex within the band stays and never produces a crossing point. The
  // first vertex of the result comes from the edge (last, first). Fewer than
  // 3 remaining vertices give the empty polygon.
  ClipPolygon clip(const ClipPlane& plane, double tolerance) const;

  // clip() done on this polygon itself, without building and copying a whole
  // fresh polygon (the overlap test clips each face by four planes, for every
  // contact in every substep). Slots past `count` keep stale values.
  void clip_in_place(const ClipPlane& plane, double tolerance);
};

}  // namespace vossic::geometry::clip_polygon

namespace vossic {
using geometry::clip_polygon::ClipPlane;
using geometry::clip_polygon::ClipPolygon;
}  // namespace vossic
