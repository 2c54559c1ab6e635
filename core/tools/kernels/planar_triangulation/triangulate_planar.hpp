#pragma once

#include <expected>
#include <span>

#include "core/math/vector2.hpp"
#include "core/tools/kernels/planar_triangulation/constrained_triangulation.hpp"
#include "core/tools/kernels/planar_triangulation/planar_types.hpp"

namespace vossic::tools::planar_triangulation {

// The constrained Delaunay triangulation of the region the segments enclose,
// with the regions reachable from a hole point removed, refined when options
// give a maximum area or a minimum angle.
//   points: one position per input point; point i becomes vertex i.
//   segments: constrained edges as point index pairs; split at points they
//     pass through, each piece keeping the segment's index.
//   hole_points: points inside regions to remove; those outside the points'
//     bounding box are ignored.
//   cancel: read once per bad triangle taken during refinement.
// Works on the points scaled by a power of two to an extent near 1 (exact),
// so the result does not depend on the input's magnitude. Same input, same
// bits. Fails with a PlanarError; never returns a partial result.
std::expected<PlanarTriangulation, PlanarError> triangulate_planar(std::span<const Vector2> points,
                                                                   std::span<const SegmentEnds> segments,
                                                                   std::span<const Vector2> hole_points,
                                                                   const PlanarOptions& options,
                                                                   const CancelFlag& cancel);

// The sum over the live triangles, in index order, of their unsigned areas.
double domain_area(const constrained_triangulation::ConstrainedTriangulation& store);

// The store's vertices without the three enclosing corners (in the caller's
// units, each coordinate multiplied by 2^exponent) with their origins, and
// its live triangles in index order. `point_count` is the number of input
// points, which precede the corners.
PlanarTriangulation output(const constrained_triangulation::ConstrainedTriangulation& store,
                           std::uint32_t point_count, int exponent);

}  // namespace vossic::tools::planar_triangulation
