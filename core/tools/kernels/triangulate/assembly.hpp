#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/kernels/planar_triangulation/planar_types.hpp"
#include "core/tools/kernels/triangulate/conforming.hpp"

namespace vossic::tools::triangulate::assembly {

// One planar vertex placed in working space.
struct Node {
  // The state vertex it stands for; absent for a Steiner point.
  std::optional<std::uint32_t> input;
  Vector3 position;
};

// The triangle mesh of all polygons in working space.
struct Assembly {
  // Output vertices in order of creation.
  std::vector<Vector3> vertices;
  // Parallel to vertices: the input vertex kept by identity (cavity mode
  // only), else absent.
  std::vector<std::optional<std::uint32_t>> inputs;
  // Three output vertex indices each, polygon by polygon in kernel order,
  // turned to agree with the polygon's reference normal.
  std::vector<std::array<std::uint32_t, 3>> triangles;
  // Parallel to triangles: the polygon each came from.
  std::vector<std::uint32_t> triangle_polygons;
};

// A cell of the weld grid: three integer coordinates.
using Cell = std::array<std::int64_t, 3>;

// The height over the plane at planar point (x, y), interpolated from the
// polygon's frame positions with weights of the angle each vertex spans
// around the point divided by its distance. NaN without positions; a single
// position is an internal fault.
double interior_height(std::span<const Vector3> flat_positions, double x, double y);

// One node per planar vertex, in the triangulation's vertex order: input
// points at their exact state positions, Steiner points lifted from the
// polygon's frame at the interpolated height. Absent when `cancel` is found
// set (a bent polygon of many vertices interpolates for long).
std::optional<std::vector<Node>> polygon_nodes(
    const planar_triangulation::PlanarTriangulation& triangulation, const conforming::ConformingPolygon& polygon,
    std::span<const Vector3> vertices,
    const planar_triangulation::CancelFlag& cancel = planar_triangulation::never_cancelled());

// The cell and its 26 neighbours.
std::array<Cell, 27> neighbour_cells(const Cell& cell);

// Joins the polygons' triangulations into one mesh: nodes closer than a
// tolerance relative to the mesh's extent weld into one vertex; with
// `keep_inputs`, state vertices below `input_count` are joined by identity
// alone and remember their index.
Assembly assemble(const conforming::ConformingState& state,
                  std::span<const planar_triangulation::PlanarTriangulation> triangulations, bool keep_inputs,
                  std::uint32_t input_count);
// The same, absent when `cancel` is found set.
std::optional<Assembly> assemble(const conforming::ConformingState& state,
                                 std::span<const planar_triangulation::PlanarTriangulation> triangulations,
                                 bool keep_inputs, std::uint32_t input_count,
                                 const planar_triangulation::CancelFlag& cancel);

}  // namespace vossic::tools::triangulate::assembly
