#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/collision/float_triangle.hpp"
#include "core/parallel/worker_pool.hpp"

namespace vossic::collision::axis_aligned_bounding_box_tree {

// A borrowed view of a single-precision triangle surface; the tree keeps no
// reference to it, so every operation is handed the view again.
struct TriangleMesh {
  std::span<const FloatPoint> vertices;
  std::span<const TriangleVertexIndices> triangles;
  // Optional leaf groups: when `group_offsets` is set, a leaf of a tree built
  // over this view holds group g, the triangles group_triangles[
  // group_offsets[g] .. group_offsets[g + 1]) (a triangle may lie in several
  // groups), instead of one triangle. A caller that wants to know which group
  // pairs cross, not every crossing, gets a tree with far fewer leaves.
  std::span<const std::uint32_t> group_offsets = {};
  std::span<const std::uint32_t> group_triangles = {};

  bool grouped() const { return !group_offsets.empty(); }
  // The number of leaves a tree over this view has: groups or triangles.
  std::size_t leaf_count() const { return grouped() ? group_offsets.size() - 1 : triangles.size(); }
  // The triangles of group `group` of a grouped view. Out of range is an
  // internal fault.
  std::span<const std::uint32_t> group(std::uint32_t group) const;

  // The three corners of triangle `triangle` in its own corner order. An index
  // out of range is an internal fault.
  FloatTriangle corners(std::uint32_t triangle) const;
};

enum class NodeKind : std::uint32_t { Leaf = 0, Internal = 1 };

struct TreeNode {
  NodeKind kind = NodeKind::Leaf;
  // Leaf: its triangle index. Internal: the node index of the left child.
  std::uint32_t first = 0;
  // Internal: the node index of the right child. Unused (0) in a leaf.
  std::uint32_t second = 0;
  FloatPoint min{};  // lower corner of the box
  FloatPoint max{};  // upper corner of the box
};

// (triangle of this tree's mesh, triangle of the other tree's mesh).
using TrianglePair = std::pair<std::uint32_t, std::uint32_t>;

// (node of this tree, node of the other tree): where a descent goes on.
using NodePair = std::pair<std::uint32_t, std::uint32_t>;

// Bounding-volume hierarchy over the triangles of one collision surface. The
// nodes lie in pre-order in one array: node 0 is the root, a left child directly
// follows its parent, a right child follows the left child's subtree. n
// triangles give 2n − 1 nodes; the topology is fixed at build, refits only move
// the boxes.
class AxisAlignedBoundingBoxTree {
 public:
  // None for fewer than 2 triangles. Over a grouped view the leaves are the
  // groups (one group makes a tree of one leaf).
  static std::optional<AxisAlignedBoundingBoxTree> build(const TriangleMesh& mesh);

  // Recomputes every box from the current vertices of the mesh the tree was
  // built over (the same triangles, moved vertices). A large tree is refitted
  // in subtrees on the threads of `pool` (none: the calling thread alone);
  // the boxes are the same either way.
  void refit(const TriangleMesh& mesh, parallel::WorkerPool* pool = nullptr);
  // Whether the tree is large enough to be refitted in subtrees when given
  // threads: a node costs a few nanoseconds, the threads' start tens of
  // microseconds.
  bool refits_in_parts() const { return nodes_.size() >= kParallelRefitNodes; }

  // The pairs of triangles, one of each mesh, that intersect, in the order of a
  // depth-first simultaneous descent that splits the larger of two internal
  // boxes (this tree's on a tie); each pair at most once. Over grouped views
  // (both or neither) a leaf pair gives its first crossing pair of triangles
  // in group order, if any.
  std::vector<TrianglePair> collide(const TriangleMesh& mesh, const AxisAlignedBoundingBoxTree& other,
                                    const TriangleMesh& other_mesh) const;

  // The part of that descent below the node pair `start`: collide() is
  // collide_from({0, 0}). Node indices out of range are an internal fault.
  std::vector<TrianglePair> collide_from(NodePair start, const TriangleMesh& mesh,
                                         const AxisAlignedBoundingBoxTree& other,
                                         const TriangleMesh& other_mesh) const;

  // Node pairs that split the descent against `other` into independent parts:
  // the descent's top levels are taken one level at a time, dropping pairs
  // whose boxes miss, until there are at least `count` pairs or only pairs of
  // leaves are left. The pairs come in descent order, so collide_from over
  // them, concatenated in order, equals collide(). Empty when either tree is.
  std::vector<NodePair> frontier(const AxisAlignedBoundingBoxTree& other, std::size_t count) const;

  std::span<const TreeNode> nodes() const { return nodes_; }

 private:
  static constexpr std::size_t kParallelRefitNodes = 16384;
  // Recomputes the box of node i from its children's boxes or its triangle.
  void refit_node(std::size_t i, const TriangleMesh& mesh);
  struct TriangleBox {
    FloatPoint min{};
    FloatPoint max{};
  };
  // Appends the subtree over a non-empty run of leaf items (triangles, or
  // groups with their boxes `group_boxes`; reordered in place) and returns the
  // index of its root. `keys` and `spare` are buffers that every node of one
  // build reuses.
  static std::uint32_t build_node(std::vector<TreeNode>& nodes, const TriangleMesh& mesh,
                                  std::span<const TriangleBox> group_boxes, std::span<std::uint32_t> items,
                                  std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& spare);

  // The two node pairs, in descent order, that an overlapping pair (a of this
  // tree, b of `other`) is split into; none for two leaves.
  std::optional<std::pair<NodePair, NodePair>> split(std::uint32_t a_index, const AxisAlignedBoundingBoxTree& other,
                                                     std::uint32_t b_index) const;

  // Over a grouped view: the box of every triangle, refreshed by refit (a
  // triangle may lie in several groups, and a leaf pair tests its triangles
  // box against box before any exact test); empty otherwise.
  void set_triangle_boxes(const TriangleMesh& mesh, parallel::WorkerPool* pool);

  std::vector<TreeNode> nodes_;
  std::vector<TriangleBox> triangle_boxes_;
};

}  // namespace vossic::collision::axis_aligned_bounding_box_tree
