#include <algorithm>
#include <vector>

#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/exact_triangle_intersection.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/float_box_grid.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/geometric_tests.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

// Checks of a surface before meshing: that no two of its triangles cross, and
// that the front it leaves is closed and consistently oriented.
namespace vossic::tools::tetrahedralize::mesh {
namespace {

// Stored boxes grow by this share of their extent on each side, so the query
// of a neighbour finds them despite single-precision rounding.
constexpr double kStoredBoxGrowth = 0.1;
// Cells narrower than the grid's usual two boxes: a wider cell of a thin
// wall holds both sides of the wall, read by every query there (bench case:
// Cheese).
constexpr double kCellWidth = 1.5;

geometric_tests::Triangle triangle_of(const Mesh& mesh, const SurfaceElement& element) {
  return {mesh.position(element.corners[0]), mesh.position(element.corners[1]), mesh.position(element.corners[2])};
}

AxisAlignedBoundingBox box_of(const geometric_tests::Triangle& t) { return AxisAlignedBoundingBox::of_points(t); }

using float_box_grid::float_box;
using float_box_grid::FloatBox;
using float_box_grid::found_by;

}  // namespace

std::optional<std::uint32_t> Mesh::first_overlapping_element() const {
  std::vector<exact_triangle_intersection::PreparedTriangle> triangles;
  triangles.reserve(surface_elements_.size());
  // Per triangle, its stored and its query box in single precision.
  std::vector<FloatBox> stored;
  std::vector<FloatBox> queried;
  stored.reserve(surface_elements_.size());
  queried.reserve(surface_elements_.size());
  for (std::size_t i = 0; i < surface_elements_.size(); ++i) {
    const geometric_tests::Triangle triangle = triangle_of(*this, surface_elements_[i]);
    triangles.push_back(exact_triangle_intersection::prepared(triangle, surface_elements_[i].corners));
    const AxisAlignedBoundingBox box = box_of(triangle);
    const Vector3 margin = (box.maximum - box.minimum) * kStoredBoxGrowth;
    stored.push_back(float_box(box.minimum - margin, box.maximum + margin));
    queried.push_back(float_box(box.minimum, box.maximum));
  }
  // The grid keeps the stored boxes: a copy took fresh pages.
  const float_box_grid::FloatBoxGrid grid(std::move(stored), kCellWidth);
  const std::vector<FloatBox>& stored_boxes = grid.boxes();
  std::optional<std::uint32_t> crossing;
  for (std::size_t i = 0; i < triangles.size() && !crossing; ++i) {
    grid.visit_overlapping(queried[i], [&](std::uint32_t j) {
      // The crossing test is symmetric: an earlier triangle whose search
      // found this one has already tested the pair, and found no crossing.
      // A triangle does not cross itself.
      if (j == i || (j < i && found_by(stored_boxes[i], queried[j]))) return true;
      // Exact: a surface that only rounding makes look crossed is kept, and
      // one that crosses at any scale is refused.
      if (exact_triangle_intersection::triangles_cross(triangles[i], triangles[j])) {
        crossing = static_cast<std::uint32_t>(i);
        return false;
      }
      return true;
    });
  }
  return crossing;
}

bool Mesh::boundary_is_consistent() const {
  // Each undirected edge counts +1 when run from its smaller to its larger
  // corner and −1 the other way: a closed, consistently oriented set of
  // triangles runs every edge once each way.
  IndexTupleMap<2, std::int32_t> balance;
  for (const OpenElement& element : open_elements_) {
    for (int i = 0; i < 3; ++i) {
      const PointIndex from = element.corners[i];
      const PointIndex to = element.corners[(i + 1) % 3];
      const auto [count, created] = balance.get_or_insert_with({std::min(from, to), std::max(from, to)}, [] { return 0; });
      *count += from < to ? 1 : -1;
    }
  }
  return std::all_of(balance.entries().begin(), balance.entries().end(),
                     [](const auto& entry) { return entry.value == 0; });
}

}  // namespace vossic::tools::tetrahedralize::mesh
