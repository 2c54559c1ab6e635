#include <algorithm>
#include <vector>

#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/tools/tetrahedralize/axis_aligned_bounding_box_search_tree.hpp"
#include "core/tools/tetrahedralize/exact_triangle_intersection.hpp"
#include "core/tools/tetrahedralize/geometric_tests.hpp"
#include "core/tools/tetrahedralize/mesh.hpp"

// Checks of a surface before meshing: that no two of its triangles cross, and
// that the front it leaves is closed and consistently oriented.
namespace vossic::tools::tetrahedralize::mesh {
namespace {

// Stored boxes grow by this share of their extent on each side, so the query
// of a neighbour finds them despite single-precision rounding.
constexpr double kStoredBoxGrowth = 0.1;

geometric_tests::Triangle triangle_of(const Mesh& mesh, const SurfaceElement& element) {
  return {mesh.position(element.corners[0]), mesh.position(element.corners[1]), mesh.position(element.corners[2])};
}

AxisAlignedBoundingBox box_of(const geometric_tests::Triangle& t) { return AxisAlignedBoundingBox::of_points(t); }

using axis_aligned_bounding_box_search_tree::FloatBox;

FloatBox float_box(const Vector3& minimum, const Vector3& maximum) {
  return {static_cast<float>(minimum.x), static_cast<float>(minimum.y), static_cast<float>(minimum.z),
          static_cast<float>(maximum.x), static_cast<float>(maximum.y), static_cast<float>(maximum.z)};
}

// The search tree's own rule: a stored box is found by a query box when they
// overlap or touch in single precision.
bool found_by(const FloatBox& stored, const FloatBox& query) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!(stored[axis] <= query[3 + axis] && stored[3 + axis] >= query[axis])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::uint32_t> Mesh::first_overlapping_element() const {
  const auto [domain_lower, domain_upper] = point_box();
  axis_aligned_bounding_box_search_tree::AxisAlignedBoundingBoxSearchTree tree(domain_lower, domain_upper);
  std::vector<geometric_tests::Triangle> triangles;
  triangles.reserve(surface_elements.size());
  // Per triangle, its stored and its query box as the tree sees them.
  std::vector<FloatBox> stored;
  std::vector<FloatBox> queried;
  stored.reserve(surface_elements.size());
  queried.reserve(surface_elements.size());
  for (std::size_t i = 0; i < surface_elements.size(); ++i) {
    triangles.push_back(triangle_of(*this, surface_elements[i]));
    const AxisAlignedBoundingBox box = box_of(triangles.back());
    const Vector3 margin = (box.maximum - box.minimum) * kStoredBoxGrowth;
    tree.insert(box.minimum - margin, box.maximum + margin, static_cast<std::uint32_t>(i));
    stored.push_back(float_box(box.minimum - margin, box.maximum + margin));
    queried.push_back(float_box(box.minimum, box.maximum));
  }
  std::vector<std::uint32_t> found;
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const AxisAlignedBoundingBox box = box_of(triangles[i]);
    tree.intersecting(box.minimum, box.maximum, found);
    for (const std::uint32_t j : found) {
      // The crossing test is symmetric: an earlier triangle whose search
      // found this one has already tested the pair, and found no crossing.
      if (j < i && found_by(stored[i], queried[j])) continue;
      // Exact: a surface that only rounding makes look crossed is kept, and
      // one that crosses at any scale is refused.
      if (exact_triangle_intersection::triangles_cross(triangles[i], surface_elements[i].corners, triangles[j],
                                                       surface_elements[j].corners)) {
        return static_cast<std::uint32_t>(i);
      }
    }
  }
  return std::nullopt;
}

bool Mesh::boundary_is_consistent() const {
  // Each undirected edge counts +1 when run from its smaller to its larger
  // corner and −1 the other way: a closed, consistently oriented set of
  // triangles runs every edge once each way.
  IndexTupleMap<2, std::int32_t> balance;
  for (const OpenElement& element : open_elements) {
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
