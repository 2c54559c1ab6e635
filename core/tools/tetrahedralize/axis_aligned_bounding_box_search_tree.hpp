#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::tetrahedralize::axis_aligned_bounding_box_search_tree {

// A box as six single-precision coordinates: minimum x, y, z, maximum x, y, z.
using FloatBox = std::array<float, 6>;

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
  };

  // An empty tree over the domain box (rounded to single precision). The
  // split cells start from the domain; boxes outside it are still found.
  AxisAlignedBoundingBoxSearchTree(const Vector3& domain_minimum, const Vector3& domain_maximum);

  void insert(const Vector3& minimum, const Vector3& maximum, std::uint32_t item);
  // Forgets the item; an item the tree does not hold is an internal fault.
  void remove(std::uint32_t item);
  // Replaces `result` by the items whose boxes overlap the query box
  // (touching counts): the node first, then its right subtree, then its left.
  void intersecting(const Vector3& minimum, const Vector3& maximum, std::vector<std::uint32_t>& result) const;

  const std::vector<Node>& nodes() const { return nodes_; }
  const FloatBox& domain_box() const { return domain_box_; }

 private:
  std::vector<Node> nodes_;
  // Per item number, the node holding its box.
  std::vector<std::optional<std::uint32_t>> item_nodes_;
  FloatBox domain_box_{};
};

}  // namespace vossic::tools::tetrahedralize::axis_aligned_bounding_box_search_tree

namespace vossic::tools::tetrahedralize {
using axis_aligned_bounding_box_search_tree::AxisAlignedBoundingBoxSearchTree;
}
