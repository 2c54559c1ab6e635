#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/axis_aligned_bounding_box_search_tree.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {

using axis_aligned_bounding_box_search_tree::FloatBox;

// The order in which the box search tree would visit the cells' boxes, kept
// without the boxes themselves: the seed of a point is the first good cell
// in that order, so the cavity, and with it the mesh, does not depend on how
// the cells around the point were found. Boxes are placed exactly as the
// tree places them (midpoint splits of a k-d tree over six coordinates, an
// item in the first free node of its path); a node knows its children,
// item and split, and apart from that its parent, depth and path.
class CellBoxOrder {
 public:
  CellBoxOrder(const Vector3& domain_minimum, const Vector3& domain_maximum);

  // Makes room for that many items and the nodes they are expected to
  // need at once, so that the rows are not copied while they grow.
  void reserve(std::size_t items);
  void insert(const FloatBox& box, std::uint32_t item);
  // Frees the item's node for a later box on the same path. Inline: every
  // cavity cell leaves the order, so only the fault is out of line.
  void remove(std::uint32_t item) {
    if (item >= item_nodes_.size() || item_nodes_[item] == kNone) [[unlikely]] no_box(item);
    const std::uint32_t node = item_nodes_[item];
    nodes_[node].item = kNone;
    item_nodes_[item] = kNone;
    // A node freed on the last path ends the path there: a box that follows
    // it that far takes the node, and the nodes above it still hold items.
    const std::uint64_t field = places_[node].low & kDepthMask;
    const std::size_t level = field != kDeep ? static_cast<std::size_t>(field) : depth(node);
    if (level > path_length_) return;
    if (level == 0 ? node == 0 : path_nodes_[level - 1] == node) path_length_ = level;
  }
  // Whether the tree's search meets item a before item b: the node before
  // its subtrees, the right subtree before the left one.
  bool precedes(std::uint32_t a, std::uint32_t b) const;

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  // The child of a node that has none on that side: a node of its own that
  // never holds an item, so that the descent finds a missing child by the
  // same test as a free one.
  static constexpr std::uint32_t kMissing = 1;
  // The sides taken from the root, one bit per level, are kept for this
  // many levels; the depth takes the last seven bits of the 128. Deeper
  // nodes compare by walking up.
  static constexpr std::uint32_t kPathBits = 121;
  static constexpr std::uint64_t kDepthMask = 0x7f;
  // The depth field of a node deeper than the bits reach.
  static constexpr std::uint64_t kDeep = 0x7f;
  // What the descent reads, packed so that four nodes share a cache line.
  // The children by side, left first: the descent picks one by the side
  // it takes, without a branch.
  struct Node {
    std::array<std::uint32_t, 2> children{kMissing, kMissing};
    std::uint32_t item = kNone;
    float split = 0.0f;
  };
  // Where a node sits: the sides taken to reach it as a number, the first
  // level in the highest bit, left 1 and right 0, then its depth. Comparing
  // those numbers puts nodes in search order, an ancestor (equal bits,
  // smaller depth) before its subtree.
  struct Place {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
  };
  // The parent and depth of a node deeper than the bits reach; such nodes
  // are rare, so they are kept apart rather than beside every node.
  struct DeepPlace {
    std::uint32_t parent = 0;
    std::uint32_t depth = 0;
  };
  // The split of a new child at the end of the path's first `levels`
  // levels: the midpoint of its cell on its coordinate, whose bounds are
  // the last splits on that coordinate passed on the right and on the left.
  float child_split(std::size_t levels) const;
  std::uint32_t add_child(std::uint32_t node, bool right, float split);
  // Goes down from the node at depth `depth_reached`, whose item is taken,
  // to the first node on the box's path with none (added when missing),
  // writing the path rows on the way; returns that node and sets
  // `depth_reached` to its depth.
  std::uint32_t descend(const FloatBox& box, std::uint32_t node, std::size_t& depth_reached);
  std::uint32_t depth(std::uint32_t node) const;
  [[noreturn]] static void no_box(std::uint32_t item);
  const DeepPlace& deep_place(std::uint32_t node) const;
  bool precedes_by_walk(std::uint32_t x, std::uint32_t y) const;

  std::vector<Node> nodes_;
  std::vector<Place> places_;
  std::unordered_map<std::uint32_t, DeepPlace> deep_places_;
  // Every node on the last insertion's path holds an item (a removal on it
  // cuts the path short there), so the next insertion follows that path
  // without reading its nodes as long as it takes the same sides (the new
  // cells of one cavity have nearly the same boxes). Per level of that
  // path: the split met, the side taken (all bits set for the right one)
  // and the node reached. The three rows grow together and hold
  // `path_length_` levels, with room for a twelve-level chunk beyond.
  std::vector<float> path_splits_;
  std::vector<std::int32_t> path_rights_;
  std::vector<std::uint32_t> path_nodes_;
  std::size_t path_length_ = 0;
  // Per item number, its node (kNone when the tree does not hold it).
  std::vector<std::uint32_t> item_nodes_;
  FloatBox domain_box_{};
};

// A cell's box reaches this fraction of its extent beyond its upper corner.
inline constexpr double kCellBoxGrowth = 0.01;

// The box the tree keeps for a cell: its corners' box with the upper corner
// moved out by 1% of the extent, in single precision. Inline: it is worked
// out for every new cell and every seed candidate.
[[gnu::always_inline]] inline FloatBox cell_box(const Vector3& p0, const Vector3& p1, const Vector3& p2,
                                                const Vector3& p3) {
  // Corner positions are finite, so plain minimum and maximum give the
  // corners' box.
  const Vector3 minimum{std::min({p0.x, p1.x, p2.x, p3.x}), std::min({p0.y, p1.y, p2.y, p3.y}),
                        std::min({p0.z, p1.z, p2.z, p3.z})};
  const Vector3 maximum{std::max({p0.x, p1.x, p2.x, p3.x}), std::max({p0.y, p1.y, p2.y, p3.y}),
                        std::max({p0.z, p1.z, p2.z, p3.z})};
  const Vector3 upper = maximum + (maximum - minimum) * kCellBoxGrowth;
  return {static_cast<float>(minimum.x), static_cast<float>(minimum.y), static_cast<float>(minimum.z),
          static_cast<float>(upper.x),   static_cast<float>(upper.y),   static_cast<float>(upper.z)};
}

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
