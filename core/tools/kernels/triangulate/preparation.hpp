#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/common/anisotropy.hpp"
#include "core/tools/kernels/triangulate/conforming.hpp"
#include "core/tools/kernels/triangulate/polygon_loops.hpp"
#include "core/tools/kernels/triangulate/triangulate_error.hpp"

namespace vossic::tools::triangulate::preparation {

// A hole as a half-open position range [start, end) of its polygon's run.
using HoleRange = std::pair<std::uint32_t, std::uint32_t>;

// One polygon's closed loops, its hole seeds and its orientation.
struct PolygonLoops {
  // Vertex cycles; loop 0 holds the caller's outer run, the others bound
  // holes. Their vertex order comes from the loop walk, not from the input,
  // unless the runs touch themselves or each other at a vertex: then each
  // loop is its run in run order and may visit that vertex more than once.
  std::vector<std::vector<std::uint32_t>> loops;
  // One point strictly inside each region the loops enclose but the polygon
  // leaves out: one per hole loop when no loops touch.
  std::vector<Vector3> hole_points;
  // Unit Newell normal of the outer run in input order: the orientation the
  // caller gave the polygon.
  Vector3 normal;
};

// Everything the conforming stage needs, in working space.
struct Prepared {
  conforming::ConformingState state;
  // Subtracted from every coordinate before mapping; added back at the end.
  Vector3 centre;
  std::optional<AnisotropicMap> map;
};

// Appends the edge keys of a closed run, starting with (r[n−1], r[0]);
// repeated consecutive indices form no edge.
void loop_edges(std::span<const std::uint32_t> run, std::vector<polygon_loops::EdgeKey>& keys);

// The loops of polygon `polygon` from its (validated) run and hole ranges;
// "polygon {} is degenerate" for an empty run, a hole shorter than 3, no
// outer run, a zero normal, a loop of fewer than 3 vertices, loops that
// cross themselves or each other, or an edge between two vertices where
// loops touch. Loops that touch at a vertex (a run visiting a vertex twice,
// a hole meeting the outer run at a corner) bound the region they enclose.
// "cancelled" when `cancel` is found set while a hole's seed is placed.
std::expected<PolygonLoops, TriangulateError> polygon_loops(
    std::uint32_t polygon, std::span<const std::uint32_t> run, std::span<const HoleRange> holes,
    std::span<const Vector3> vertices,
    const planar_triangulation::CancelFlag& cancel = planar_triangulation::never_cancelled());

// A point strictly inside a closed loop: the centroid of the largest
// triangle of the loop's own triangulation. None when the loop bounds no
// area or crosses itself, or when `cancel` is found set while the loop is
// triangulated (a loop of a hundred thousand vertices takes a while).
std::optional<Vector3> interior_point(
    std::span<const std::uint32_t> loop, std::span<const Vector3> vertices,
    const planar_triangulation::CancelFlag& cancel = planar_triangulation::never_cancelled());

// Per axis, the exact centre of that coordinate of every input vertex
// followed by every polygon's hole points.
Vector3 centre(std::span<const Vector3> vertices, std::span<const PolygonLoops> polygons);

// Loops, the shared-edge table (refusing edges used twice by one polygon, by
// three polygons and, when `closed`, by one), the exact centre, the map of
// the (clamped) anisotropies, and one conforming polygon per input polygon.
// "cancelled" when `cancel` is found set between its stages.
std::expected<Prepared, TriangulateError> prepare(
    std::span<const Vector3> vertices, std::span<const std::span<const std::uint32_t>> runs,
    std::span<const std::vector<HoleRange>> holes, const std::pair<Anisotropy, Anisotropy>& anisotropy, bool closed,
    const planar_triangulation::CancelFlag& cancel = planar_triangulation::never_cancelled());

}  // namespace vossic::tools::triangulate::preparation
