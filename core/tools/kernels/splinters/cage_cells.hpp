#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/mesh/polygon_mesh.hpp"

namespace vossic::tools::splinters::cage_cells {

// One oriented side of a cage polygon with its plane.
struct HalfFace {
  std::vector<std::uint32_t> ids;  // cage vertex indices in this side's order
  Vector3 normal;                  // unit Newell normal of that order; NaN for a polygon without area
  Vector3 centroid;                // mean of the vertex positions
  double offset = 0.0;             // -(normal · centroid)

  // Takes the vertex list over. An index outside `positions` is an internal
  // fault (the caller validated the cage).
  static HalfFace make(std::vector<std::uint32_t> ids, std::span<const Vector3> positions);

  // Signed distance of p from the plane, positive on the normal's side.
  double distance(const Vector3& p) const { return normal.dot(p) + offset; }
};

// 2n half faces of a cage of n polygons: every polygon in its own order, in
// polygon order, then every polygon reversed, in polygon order. `positions`
// are the cage positions (translated by the caller).
std::vector<HalfFace> half_faces(const PolygonMesh& cage, std::span<const Vector3> positions);

// A closed region of the cage: ascending half-face indices whose normals point
// out of it.
using Cell = std::vector<std::uint32_t>;

// The closed cells, in the order their growth started. Each cell grows depth
// first from an unassigned half face, crossing each edge to the neighbour that
// turns back most tightly behind the current half face; a grown region with
// fewer than three members or an edge not used exactly twice is dropped (its
// half faces stay used).
std::vector<Cell> cage_cells(std::span<const HalfFace> half_faces);

}  // namespace vossic::tools::splinters::cage_cells
