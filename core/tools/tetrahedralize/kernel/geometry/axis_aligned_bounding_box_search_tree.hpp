#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::tetrahedralize::axis_aligned_bounding_box_search_tree {

// A box as six single-precision coordinates: minimum x, y, z, maximum x, y, z.
using FloatBox = std::array<float, 6>;

inline constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
inline constexpr FloatBox kNothingHeld{kFloatInfinity,  kFloatInfinity,  kFloatInfinity,
                                       -kFloatInfinity, -kFloatInfinity, -kFloatInfinity};

// A k-d tree over boxes, each box a point of six coordinates, that answers
// which stored boxes overlap a query box. Boxes are kept in single precision
// (rounded to nearest, queries too, so every true overlap is found). Each node
// holds one box; the node at depth k splits on coordinate k mod 6 at the
// midpoint of its cell. Removing an item leaves its node in place.
class AxisAlignedBoundingBoxSearchTree {
 public:
  struct Node {
    std::optional<std::uint32_t> left;
    std::optional<std::uint32_t> right;
    std::optional<std::uint32_t> item;
    FloatBox item_box{};
    float split = 0.0f;
    // The union of the boxes the subtree holds now (its own item's too):
    // a search skips a subtree whose union misses the query, which finds
    // the same items in the same order. Empty: minimum +inf, maximum -inf.
    FloatBox held = kNothingHeld;
    std::uint32_t parent = 0;  // the root's is itself
  };

  // An empty tree over the domain box (rounded to single precision). The
  // split cells start from the domain; boxes outside it are still found.
  AxisAlignedBoundingBoxSearchTree(const Vector3& domain_minimum, const Vector3& domain_maximum);

  // Room for items numbered up to `items` without growing: an insertion
  // takes at most one node.
  void reserve(std::uint32_t items);
  void insert(const Vector3& minimum, const Vector3& maximum, std::uint32_t item);
  // Forgets the item; an item the tree does not hold is an internal fault.
  void remove(std::uint32_t item);
  // Replaces `result` by the items whose boxes overlap the query box
  // (touching counts): the node first, then its right subtree, then its left.
  void intersecting(const Vector3& minimum, const Vector3& maximum, std::vector<std::uint32_t>& result) const;
  // Calls `visit(item)` for the same items in the same order as
  // `intersecting`, and stops as soon as it returns false: a search that
  // needs only the first good item skips the rest of the tree.
  template <class Visit>
  void visit_intersecting(const Vector3& minimum, const Vector3& maximum, Visit&& visit) const;

  const std::vector<Node>& nodes() const { return nodes_; }
  const FloatBox& domain_box() const { return domain_box_; }

 private:
  std::vector<Node> nodes_;
  // Per item number, the node holding its box.
  std::vector<std::optional<std::uint32_t>> item_nodes_;
  FloatBox domain_box_{};
  // The depth of the deepest node: a search never holds more than one
  // pending subtree per level below the root, plus one.
  std::uint32_t depth_ = 0;
};

template <class Visit>
void AxisAlignedBoundingBoxSearchTree::visit_intersecting(const Vector3& minimum, const Vector3& maximum,
                                                          Visit&& visit) const {
  constexpr int kCoordinates = 6;
  const FloatBox query{static_cast<float>(minimum.x), static_cast<float>(minimum.y), static_cast<float>(minimum.z),
                       static_cast<float>(maximum.x), static_cast<float>(maximum.y), static_cast<float>(maximum.z)};
  // A stored box overlaps the query when its minimum is at most the query's
  // maximum and its maximum at least the query's minimum on every axis.
  FloatBox region_lower{};
  FloatBox region_upper{};
  for (int axis = 0; axis < 3; ++axis) {
    region_lower[axis] = domain_box_[axis];
    region_upper[axis] = query[3 + axis];
    region_lower[3 + axis] = query[axis];
    region_upper[3 + axis] = domain_box_[3 + axis];
  }
  auto overlaps = [&query](const FloatBox& box) {
    for (int axis = 0; axis < 3; ++axis) {
      if (!(box[axis] <= query[3 + axis] && box[3 + axis] >= query[axis])) return false;
    }
    return true;
  };
  // Searches run per face and per candidate point: the pending subtrees live
  // on the call's own stack unless the tree is unusually deep.
  // No initializers, so the local room is not cleared on every call.
  struct Pending {
    std::uint32_t number;
    int coordinate;
  };
  constexpr std::size_t kLocalRoom = 96;
  std::array<Pending, kLocalRoom> local;
  std::vector<Pending> spilled;
  Pending* stack = local.data();
  if (depth_ + 1 > kLocalRoom) {
    spilled.resize(static_cast<std::size_t>(depth_) + 1);
    stack = spilled.data();
  }
  std::size_t pending = 0;
  if (overlaps(nodes_[0].held)) stack[pending++] = {0, 0};
  while (pending > 0) {
    const auto [number, coordinate] = stack[--pending];
    const Node& node = nodes_[number];
    if (node.item && overlaps(node.item_box) && !visit(*node.item)) return;
    const int next = coordinate + 1 == kCoordinates ? 0 : coordinate + 1;
    // The right child goes above the left one, so it is searched first.
    if (node.left && node.split >= region_lower[coordinate] && overlaps(nodes_[*node.left].held)) {
      stack[pending++] = {*node.left, next};
    }
    if (node.right && region_upper[coordinate] >= node.split && overlaps(nodes_[*node.right].held)) {
      stack[pending++] = {*node.right, next};
    }
  }
}

}  // namespace vossic::tools::tetrahedralize::axis_aligned_bounding_box_search_tree

namespace vossic::tools::tetrahedralize {
using axis_aligned_bounding_box_search_tree::AxisAlignedBoundingBoxSearchTree;
}
