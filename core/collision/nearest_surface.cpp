#include "core/collision/nearest_surface.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "core/error/internal_fault.hpp"
#include "core/geometry/closest_point.hpp"

namespace vossic::collision::nearest_surface {

namespace {

// The least cosine between a counted triangle's outward normal and the side
// asked for: faces at right angles to it (a wall beside a floor) still count,
// the far side of a slab does not.
constexpr double kLeastSideCosine = -0.5;

using axis_aligned_bounding_box_tree::NodeKind;
using axis_aligned_bounding_box_tree::TreeNode;

// Squared distance from the point to a node's box (0 inside it). The boxes
// hold the single-precision vertices, which lie within rounding of the
// nodes' positions, so the bound may exceed the true distance by that much.
double box_distance_squared(const TreeNode& node, const Vector3& p) {
  const double coordinates[3] = {p.x, p.y, p.z};
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double below = static_cast<double>(node.min[k]) - coordinates[k];
    const double above = coordinates[k] - static_cast<double>(node.max[k]);
    const double gap = below > 0.0 ? below : above > 0.0 ? above : 0.0;
    sum += gap * gap;
  }
  return sum;
}

// The search in one collider's tree, improving on `best` (squared distance
// `best_squared`) where it can.
void search(const Collider& collider, const Nodes& nodes, const Vector3& point, const std::optional<Vector3>& side,
            Query query, std::optional<Found>& best, double& best_squared) {
  if (!collider.tree) return;
  const std::span<const TreeNode> tree = collider.tree->nodes();
  // Depth first, the nearer child first, so that far subtrees are pruned. The
  // tree splits at medians, so it is at most 32 levels deep and the pending
  // nodes (one per level, plus the next) fit a fixed stack.
  std::array<std::uint32_t, 64> pending{};
  std::size_t count = 0;
  pending[count++] = 0;
  while (count > 0) {
    const std::uint32_t index = pending[--count];
    error::ensure(index < tree.size(), "a tree node index is in range");
    const TreeNode& node = tree[index];
    if (!(box_distance_squared(node, point) < best_squared)) continue;
    if (node.kind == NodeKind::Internal) {
      const std::uint32_t left = index + 1;
      const std::uint32_t right = node.second;
      error::ensure(left < tree.size() && right < tree.size(), "a tree node's children are in range");
      const bool left_first = box_distance_squared(tree[left], point) <= box_distance_squared(tree[right], point);
      error::ensure(count + 2 <= pending.size(), "a median-split tree is at most 32 levels deep");
      pending[count++] = left_first ? right : left;
      pending[count++] = left_first ? left : right;
      continue;
    }
    const std::uint32_t triangle = node.first;
    error::ensure(triangle < collider.tetrahedrons.size(), "a leaf's triangle is in range");
    if (collider.tetrahedrons[triangle][1]) continue;  // an inner face, not the body's surface
    const auto [a, b, c] = collider::corner_positions(collider, nodes, triangle);
    // The face-table order turns the normal into the owning element.
    const Vector3 inward = (b - a).cross(c - a);
    const double area = inward.length();
    if (!(area > 0.0)) continue;
    const Vector3 outward = inward * (-1.0 / area);
    if (side && !(outward.dot(*side) > kLeastSideCosine)) continue;
    if (query == Query::point_inside && (point - a).dot(outward) > 0.0) continue;
    const Vector3 on = geometry::closest_point::on_triangle(point, a, b, c);
    const double squared = (on - point).length_squared();
    if (!(squared < best_squared)) continue;
    best_squared = squared;
    best = Found{&collider, SurfacePoint{triangle, on, outward, std::sqrt(squared)}};
  }
}

}  // namespace

std::optional<Found> nearest_outer_point(std::span<const Collider* const> colliders, const Nodes& nodes,
                                         const Vector3& point, const std::optional<Vector3>& side, Query query) {
  std::optional<Found> best;
  double best_squared = std::numeric_limits<double>::infinity();
  for (const Collider* collider : colliders) search(*collider, nodes, point, side, query, best, best_squared);
  return best;
}

}  // namespace vossic::collision::nearest_surface
