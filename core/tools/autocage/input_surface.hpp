#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <vector>

#include "core/mesh/polygon_mesh.hpp"
#include "core/tools/autocage/autocage_error.hpp"
#include "core/tools/autocage/coarse_index.hpp"
#include "core/tools/autocage/triangle_measures.hpp"
#include "core/tools/autocage/uniform_grid.hpp"

namespace vossic::tools::autocage {

// The caller's polygon surface, checked and fanned into triangles, moved to
// the centre of its box and divided by half its largest extent (normalised
// units: the largest extent spans exactly 2). A normalised position is
// (p + translation) / scale.
struct InputMesh {
  std::vector<Triangle> triangles;  // fan triangles of every polygon of ≥ 3 corners
  std::vector<std::array<std::uint32_t, 3>> corners;  // per triangle, the input positions of its corners
  Vector3 translation;              // −(box minimum + box maximum) / 2
  double scale = 1.0;               // half the largest box extent; finite and > 0
  Vector3 extent;                   // box extents / scale; the largest is 2

  // Refuses a non-finite coordinate in any position (used or not), a bad
  // polygon size or index (the first offending polygon; the polygon count
  // when the sizes fall short), a mesh without a polygon of three corners or
  // whose corners all coincide, and a box whose extent overflows. The box is
  // that of all polygon corners, also of polygons of one or two corners.
  static std::expected<InputMesh, AutocageError> create(const PolygonMesh& mesh);
};

// The normalised input triangles filed in a uniform grid for proximity
// queries; shared read-only by every growth of one call.
struct InputSurface {
  std::vector<Triangle> triangles;  // a triangle's place here is its index in the grid
  UniformGrid grid;                 // each triangle under the box of its corners
  AxisAlignedBoundingBox box;       // the box of all triangle corners
  std::vector<AxisAlignedBoundingBox> boxes;  // per triangle, the box of its corners
  CoarseIndex coarse;               // the grid's contents in coarse buckets, for its queries
  std::vector<TriangleFrame> frames;  // per triangle, the measures every distance and gap test reads

  // The triangles the grid's query of the box returns, in the same order;
  // found through the coarse buckets, which a query of a box many cells
  // wide meets far fewer of than fine cells.
  std::vector<std::size_t> near(const AxisAlignedBoundingBox& query_box) const { return coarse.query(grid, query_box); }

  // Takes over the mesh's triangles. The grid aims at cells of a sixth of the
  // provisional edge length √a0 / 0.759825, between 1 and 80 per axis.
  static InputSurface create(InputMesh mesh, double provisional_area);
};

// The target edge length of a target face area: the edge of the equilateral
// triangle whose area is a, scaled as the cage tool sizes its faces.
inline double edge_length_for_area(double area) { return std::sqrt(area) / 0.759825; }

// A cell count computed in floating point, made an integer as the grids do:
// a truncated count that cannot be converted (NaN, beyond the 32-bit range)
// gives 1; otherwise count + add, clamped to [1, limit].
std::size_t cells_per_axis_from(double truncated, double add, std::size_t limit);

}  // namespace vossic::tools::autocage
