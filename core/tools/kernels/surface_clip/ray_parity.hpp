#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/kernels/surface_clip/axis_aligned_bounding_box_grid.hpp"

namespace vossic::tools::surface_clip {

using Triangle3 = std::array<Vector3, 3>;

// Whether a point lies inside a closed triangle surface, by the parity of the
// crossings of a ray from the point along the axis in which the triangles'
// box is longest. A grid over the other two axes limits a query to the
// triangles whose shadows reach the point.
class RayParity {
 public:
  // Cells per axis across the ray never exceed this.
  static constexpr std::uint32_t max_cells_per_axis = 128;

  explicit RayParity(std::vector<Triangle3> triangles);

  // True when the ray towards increasing coordinate on the axis crosses the
  // triangles an odd number of times. Crossings at the point's own height or
  // below do not count, nor triangles seen edge-on; a point on an edge shared
  // by two shadows counts for one of them only. Always false without
  // triangles.
  bool contains(const Vector3& point) const;

  int axis() const { return axis_; }

 private:
  std::vector<Triangle3> triangles_;
  std::optional<AxisAlignedBoundingBoxGrid> grid_;
  int axis_ = 0;
};

}  // namespace vossic::tools::surface_clip
