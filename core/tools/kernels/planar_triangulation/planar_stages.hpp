#pragma once

#include <expected>
#include <span>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/tools/kernels/planar_triangulation/constrained_triangulation.hpp"
#include "core/tools/kernels/planar_triangulation/planar_types.hpp"

// The stages of triangulate_planar, each on the store it builds; the tests
// drive them one by one to inspect the store in between.
namespace vossic::tools::planar_triangulation::stages {

using constrained_triangulation::ConstrainedTriangulation;

// The checks on the raw input, in order: finiteness (points, hole points,
// options), segment indices, option ranges.
std::expected<void, PlanarError> validate(std::span<const Vector2> points, std::span<const SegmentEnds> segments,
                                          std::span<const Vector2> hole_points, const PlanarOptions& options);

// A store holding the points (kind Input), the three corners of a triangle
// far around them (kind Enclosing) and that triangle alone. The points must
// be finite with a positive extent.
ConstrainedTriangulation enclosing_store(std::span<const Vector2> points);

// Inserts the input points in order; returns the duplicate map (for each
// point, the vertex it became: itself, or the earlier point it repeats), or
// Cancelled when the flag is found set.
std::expected<std::vector<std::uint32_t>, PlanarError> insert_points(ConstrainedTriangulation& store,
                                                                     const CancelFlag& cancel = never_cancelled());

// Inserts the segments in order, ends already mapped through the duplicate
// map; fails with CrossingSegments when one crosses an earlier one and with
// Cancelled when the flag is found set.
std::expected<void, PlanarError> insert_segments(ConstrainedTriangulation& store,
                                                 std::span<const SegmentEnds> mapped_segments,
                                                 const CancelFlag& cancel = never_cancelled());

// Removes what is reachable from the enclosing corners or from a hole point
// without crossing a constrained edge; rebuilds vertex_triangles and the
// subsegments' present flags.
void remove_regions(ConstrainedTriangulation& store, std::span<const Vector2> hole_points);

}  // namespace vossic::tools::planar_triangulation::stages
