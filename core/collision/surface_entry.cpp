#include "core/collision/surface_entry.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/error/internal_fault.hpp"

namespace vossic::collision::surface_entry {

namespace {

using axis_aligned_bounding_box_tree::NodeKind;
using axis_aligned_bounding_box_tree::TreeNode;

// The tree's boxes hold the single-precision vertices; a box grown by this
// share of its coordinates' size (and at least this much) holds the
// double-precision corners too.
constexpr double kBoxMargin = 1e-6;

// Whether the segment from `from` along `d` (t in [0, 1]) meets the node's
// box, grown by the margin.
bool segment_meets(const TreeNode& node, const Vector3& from, const Vector3& d) {
  const double start[3] = {from.x, from.y, from.z};
  const double direction[3] = {d.x, d.y, d.z};
  double low = 0.0;
  double high = 1.0;
  for (int k = 0; k < 3; ++k) {
    const double lo = static_cast<double>(node.min[k]);
    const double hi = static_cast<double>(node.max[k]);
    const double margin = kBoxMargin * std::max({1.0, std::fabs(lo), std::fabs(hi)});
    const double a = lo - margin;
    const double b = hi + margin;
    if (direction[k] == 0.0) {
      if (start[k] < a || start[k] > b) return false;
      continue;
    }
    double t0 = (a - start[k]) / direction[k];
    double t1 = (b - start[k]) / direction[k];
    if (t0 > t1) std::swap(t0, t1);
    low = std::max(low, t0);
    high = std::min(high, t1);
    if (!(low <= high)) return false;
  }
  return true;
}

// The crossing of the segment with one outer triangle, entering it.
std::optional<Entry> crossing(const std::array<Vector3, 3>& corners, const Vector3& from, const Vector3& to) {
  const auto& [a, b, c] = corners;
  // The face-table order turns the normal into the owning element.
  const Vector3 inward = (b - a).cross(c - a);
  const double area = inward.length();
  if (!(area > 0.0)) return std::nullopt;
  const Vector3 d = to - from;
  const double approach = d.dot(inward);
  if (!(approach > 0.0)) return std::nullopt;  // leaving or gliding along it
  const double t = (a - from).dot(inward) / approach;
  if (!(t >= 0.0 && t <= 1.0)) return std::nullopt;
  // The crossing point inside the triangle: the same side of all three edges.
  const Vector3 p = from + d * t;
  const Vector3 corners_of_edges[3][2] = {{a, b}, {b, c}, {c, a}};
  for (const auto& [u, v] : corners_of_edges) {
    if ((v - u).cross(p - u).dot(inward) < 0.0) return std::nullopt;
  }
  const Vector3 outward = inward * (-1.0 / area);
  return Entry{t, p, outward};
}

void search(const Collider& collider, const Nodes& nodes, const Vector3& from, const Vector3& to,
            std::optional<Entry>& best) {
  if (!collider.tree) return;
  const std::span<const TreeNode> tree = collider.tree->nodes();
  const Vector3 d = to - from;
  // The tree splits at medians, so it is at most 32 levels deep and the
  // pending nodes (one per level, plus the next) fit a fixed stack.
  std::array<std::uint32_t, 64> pending{};
  std::size_t count = 0;
  pending[count++] = 0;
  while (count > 0) {
    const std::uint32_t index = pending[--count];
    error::ensure(index < tree.size(), "a tree node index is in range");
    const TreeNode& node = tree[index];
    if (!segment_meets(node, from, d)) continue;
    if (node.kind == NodeKind::Internal) {
      error::ensure(index + 1 < tree.size() && node.second < tree.size(), "a tree node's children are in range");
      error::ensure(count + 2 <= pending.size(), "a median-split tree is at most 32 levels deep");
      pending[count++] = node.second;
      pending[count++] = index + 1;
      continue;
    }
    const std::uint32_t triangle = node.first;
    error::ensure(triangle < collider.tetrahedrons.size(), "a leaf's triangle is in range");
    if (collider.tetrahedrons[triangle][1]) continue;  // an inner face, not the body's surface
    const std::optional<Entry> entry = crossing(collider::corner_positions(collider, nodes, triangle), from, to);
    if (entry && (!best || entry->fraction < best->fraction)) best = entry;
  }
}

}  // namespace

std::optional<Entry> first_entry(std::span<const Collider* const> colliders, const Nodes& nodes, const Vector3& from,
                                 const Vector3& to) {
  std::optional<Entry> best;
  for (const Collider* collider : colliders) search(*collider, nodes, from, to, best);
  return best;
}

}  // namespace vossic::collision::surface_entry
