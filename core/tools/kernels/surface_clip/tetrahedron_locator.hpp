#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/index/index.hpp"
#include "core/math/vector3.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/kernels/surface_clip/axis_aligned_bounding_box_grid.hpp"

namespace vossic::tools::surface_clip {

using TetrahedronCorners = std::array<Vector3, 4>;

// The barycentric weights of `point` in the tetrahedron: w0 c0 + w1 c1 + w2 c2
// + w3 c3 = point, all in [0, 1] inside. A flat tetrahedron (zero volume)
// gives 0.25 each. Huge or tiny coordinates give the weights of the same
// shape at unit size; only weights beyond the double range (a point
// astronomically far from a tiny tetrahedron) come out infinite or NaN.
std::array<double, 4> volume_coordinates(const TetrahedronCorners& corners, const Vector3& point);

// The smallest of the four weights, skipping NaN ones (+infinity when all are
// NaN): how far a point is from being inside.
double smallest_weight(const std::array<double, 4>& weights);

// Which tetrahedron of a rest mesh holds a point, and which tetrahedra may
// meet a box, through a uniform grid of the tetrahedra's boxes.
class TetrahedronLocator {
 public:
  // Smallest weight a point may have and still count as inside.
  static constexpr double inside_tolerance = -1e-9;
  // The grid never exceeds this many cells per axis (128^3 cells in all).
  static constexpr std::uint32_t max_cells_per_axis = 128;

  // clamp(ceil(cbrt(T)), 1, 128) for T tetrahedra: about one tetrahedron per
  // cell.
  static std::uint32_t cells_per_axis(std::size_t tetrahedron_count);

  // The mesh must have at least one position and only valid corner indices;
  // the grid spans all positions, also those no tetrahedron uses.
  explicit TetrahedronLocator(const TetrahedralMesh& mesh);

  // Clears `tetrahedra` and fills it, ascending, with the tetrahedra whose own
  // boxes meet the box (closed intervals: touching counts).
  void candidates(const AxisAlignedBoundingBox& box, std::vector<std::uint32_t>& tetrahedra) const;

  // The first tetrahedron of the point's cell that holds it (smallest weight
  // >= -1e-9); failing that, the tetrahedron of the whole mesh with the largest
  // smallest weight (the first on ties). Always a valid index when the mesh
  // has tetrahedra, however far outside the point lies.
  TetrahedronIndex locate(const Vector3& point) const;

  const std::vector<TetrahedronCorners>& corners() const { return corners_; }
  const std::vector<AxisAlignedBoundingBox>& boxes() const { return boxes_; }
  const AxisAlignedBoundingBoxGrid& grid() const { return grid_; }
  std::size_t tetrahedron_count() const { return corners_.size(); }

 private:
  std::vector<TetrahedronCorners> corners_;
  std::vector<AxisAlignedBoundingBox> boxes_;
  AxisAlignedBoundingBoxGrid grid_;
};

}  // namespace vossic::tools::surface_clip
