#include "core/collision/axis_aligned_bounding_box_tree.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "core/collision/float_total_order.hpp"
#include "core/collision/triangle_intersection.hpp"
#include "core/error/internal_fault.hpp"
#include "core/parallel/for_each_chunk.hpp"

namespace vossic::collision::axis_aligned_bounding_box_tree {

namespace {

// The empty box starts at the largest finite float, not infinity, so an empty
// box never overlaps anything and its extent stays a plain number.
constexpr float kLargestFloat = std::numeric_limits<float>::max();
// Subtrees per thread, so that a thread slowed down by other load leaves its
// share to the others.
constexpr std::size_t kSubtreesPerThread = 4;

struct FloatBox {
  FloatPoint min{kLargestFloat, kLargestFloat, kLargestFloat};
  FloatPoint max{-kLargestFloat, -kLargestFloat, -kLargestFloat};

  // A NaN coordinate fails both comparisons and leaves the box unchanged.
  void add(const FloatPoint& p) {
    for (int k = 0; k < 3; ++k) {
      if (p[k] < min[k]) min[k] = p[k];
      if (p[k] > max[k]) max[k] = p[k];
    }
  }

  // Widens the box to hold `other`; an empty other leaves it unchanged.
  template <class Box>
  void add_box(const Box& other) {
    for (int k = 0; k < 3; ++k) {
      if (other.min[k] < min[k]) min[k] = other.min[k];
      if (other.max[k] > max[k]) max[k] = other.max[k];
    }
  }
};

FloatBox box_of(const FloatTriangle& triangle) {
  FloatBox box;
  for (const FloatPoint& corner : triangle) box.add(corner);
  return box;
}

// The box of a leaf's triangle, or of its group from the triangles' boxes.
template <class TriangleBoxes>
FloatBox leaf_box(const TriangleMesh& mesh, const TriangleBoxes& triangle_boxes, std::uint32_t item) {
  if (!mesh.grouped()) return box_of(mesh.corners(item));
  FloatBox box;
  for (std::uint32_t t : mesh.group(item)) {
    error::ensure(t < triangle_boxes.size(), "a grouped triangle is in range");
    box.add_box(triangle_boxes[t]);
  }
  return box;
}

// Sorts (split key, triangle) pairs packed into 64 bits, the key above. A
// large run goes by counting passes over 11-bit digits, lowest first (a pass
// whose digit is the same for every entry is skipped), which gives the order
// a comparison sort gives; building a large body's tree was mostly sorting.
void sort_keys(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& spare) {
  constexpr std::size_t kRadixFrom = 1024;
  constexpr int kBits = 11;
  constexpr int kPasses = (64 + kBits - 1) / kBits;
  constexpr std::uint64_t kMask = (std::uint64_t{1} << kBits) - 1;
  if (keys.size() < kRadixFrom) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  std::array<std::array<std::uint32_t, kMask + 2>, kPasses> start{};
  for (std::uint64_t key : keys) {
    for (int pass = 0; pass < kPasses; ++pass) ++start[pass][((key >> (pass * kBits)) & kMask) + 1];
  }
  spare.resize(keys.size());
  for (int pass = 0; pass < kPasses; ++pass) {
    std::array<std::uint32_t, kMask + 2>& next = start[pass];
    if (std::ranges::find(next, keys.size()) != next.end()) continue;  // one digit for all
    for (std::size_t d = 0; d <= kMask; ++d) next[d + 1] += next[d];
    for (std::uint64_t key : keys) spare[next[(key >> (pass * kBits)) & kMask]++] = key;
    keys.swap(spare);
  }
}

// The sum of a node's box extents: which of two boxes is the larger.
float size_of(const TreeNode& node) {
  return (node.max[0] - node.min[0]) + (node.max[1] - node.min[1]) + (node.max[2] - node.min[2]);
}

// Inclusive on every axis, so touching boxes overlap; NaN fails. Tree nodes
// and triangle boxes alike.
template <class Box, class OtherBox>
bool boxes_overlap(const Box& a, const OtherBox& b) {
  for (int k = 0; k < 3; ++k) {
    if (!(b.max[k] >= a.min[k] && a.max[k] >= b.min[k])) return false;
  }
  return true;
}

// The longest extent of the box, ties going to the later axis.
int split_axis(const FloatBox& box) {
  const FloatPoint extent{box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]};
  int axis = 0;
  if (total_order_less_equal(extent[0], extent[1])) axis = 1;
  if (total_order_less_equal(extent[axis], extent[2])) axis = 2;
  return axis;
}

// The corners and plane of each triangle of one mesh, taken at a triangle's
// first test in a descent: a triangle meets many triangles of the other
// surface, and its corners and plane are the same every time. A descent
// reaches few of a mesh's triangles and the collision pass runs many
// descents, so only a slot number per triangle is cleared up front, not an
// entry.
class TriangleCache {
 public:
  explicit TriangleCache(const TriangleMesh& mesh) : mesh_(mesh), slots_(mesh.triangles.size(), 0) {}

  struct Entry {
    FloatTriangle corners{};
    triangle_intersection::TrianglePlane plane{};
  };

  const Entry& operator[](std::uint32_t triangle) {
    error::ensure(triangle < slots_.size(), "collision triangle index is in range");
    std::uint32_t& slot = slots_[triangle];  // entry number + 1, 0 while not yet taken
    if (slot == 0) {
      Entry entry;
      entry.corners = mesh_.corners(triangle);
      entry.plane = triangle_intersection::plane_of(entry.corners);
      entries_.push_back(entry);
      slot = static_cast<std::uint32_t>(entries_.size());
    }
    return entries_[slot - 1];
  }

 private:
  const TriangleMesh& mesh_;
  std::vector<std::uint32_t> slots_;
  std::vector<Entry> entries_;
};

// The first pair, in group order, of a triangle of `group` and one of
// `other_group` (whose leaf box is `other_box`) that cross; the triangles'
// boxes are tested first.
template <class TriangleBoxes>
std::optional<TrianglePair> first_crossing(std::span<const std::uint32_t> group, const TriangleBoxes& boxes,
                                           TriangleCache& triangles, const TreeNode& other_box,
                                           std::span<const std::uint32_t> other_group,
                                           const TriangleBoxes& other_boxes, TriangleCache& other_triangles) {
  for (std::uint32_t s : group) {
    error::ensure(s < boxes.size(), "a grouped triangle is in range");
    if (!boxes_overlap(boxes[s], other_box)) continue;
    for (std::uint32_t t : other_group) {
      error::ensure(t < other_boxes.size(), "a grouped triangle is in range");
      if (!boxes_overlap(boxes[s], other_boxes[t])) continue;
      const TriangleCache::Entry& first = triangles[s];
      const TriangleCache::Entry& second = other_triangles[t];
      if (triangle_intersection::triangles_intersect(first.corners, first.plane, second.corners, second.plane)) {
        return TrianglePair{s, t};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::span<const std::uint32_t> TriangleMesh::group(std::uint32_t group) const {
  error::ensure(group + std::size_t{1} < group_offsets.size(), "collision triangle group index is in range");
  const std::uint32_t begin = group_offsets[group];
  const std::uint32_t end = group_offsets[group + 1];
  error::ensure(begin <= end && end <= group_triangles.size(), "a triangle group lies in its list");
  return group_triangles.subspan(begin, end - begin);
}

FloatTriangle TriangleMesh::corners(std::uint32_t triangle) const {
  error::ensure(triangle < triangles.size(), "collision triangle index is in range");
  const TriangleVertexIndices& indices = triangles[triangle];
  FloatTriangle result;
  for (int c = 0; c < 3; ++c) {
    error::ensure(indices[c] < vertices.size(), "collision vertex index is in range");
    result[c] = vertices[indices[c]];
  }
  return result;
}

std::optional<AxisAlignedBoundingBoxTree> AxisAlignedBoundingBoxTree::build(const TriangleMesh& mesh) {
  if (mesh.triangles.size() < 2) return std::nullopt;
  error::ensure(mesh.triangles.size() <= std::numeric_limits<std::uint32_t>::max() / 2,
                "collision triangle count fits the tree");
  std::vector<std::uint32_t> order(mesh.leaf_count());
  error::ensure(!order.empty(), "a grouped view has a group");
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  AxisAlignedBoundingBoxTree tree;
  tree.set_triangle_boxes(mesh, nullptr);
  // A group's box is needed at every level of the build: taken once here.
  std::vector<TriangleBox> group_boxes;
  if (mesh.grouped()) {
    group_boxes.reserve(order.size());
    for (std::uint32_t g : order) {
      const FloatBox box = leaf_box(mesh, tree.triangle_boxes_, g);
      group_boxes.push_back({box.min, box.max});
    }
  }
  tree.nodes_.reserve(2 * order.size() - 1);
  std::vector<std::uint64_t> keys;
  std::vector<std::uint64_t> spare;
  build_node(tree.nodes_, mesh, group_boxes, order, keys, spare);
  return tree;
}

std::uint32_t AxisAlignedBoundingBoxTree::build_node(std::vector<TreeNode>& nodes, const TriangleMesh& mesh,
                                                     std::span<const TriangleBox> group_boxes,
                                                     std::span<std::uint32_t> triangles,
                                                     std::vector<std::uint64_t>& keys,
                                                     std::vector<std::uint64_t>& spare) {
  FloatBox box;
  for (std::uint32_t t : triangles) {
    if (mesh.grouped()) {
      box.add_box(group_boxes[t]);
    } else {
      for (const FloatPoint& corner : mesh.corners(t)) box.add(corner);
    }
  }
  const auto index = static_cast<std::uint32_t>(nodes.size());
  nodes.push_back(TreeNode{NodeKind::Leaf, triangles[0], 0, box.min, box.max});
  if (triangles.size() == 1) return index;

  // Median split along the longest axis by the sum of the corner coordinates
  // (a centroid without the division; of a group, its box's two ends); equal
  // sums fall back to the item index so the order is total and independent
  // of the sort.
  const int axis = split_axis(box);
  keys.clear();
  for (std::uint32_t t : triangles) {
    float position = 0.0f;
    if (mesh.grouped()) {
      position = group_boxes[t].min[axis] + group_boxes[t].max[axis];
    } else {
      const FloatTriangle c = mesh.corners(t);
      position = (c[0][axis] + c[1][axis]) + c[2][axis];
    }
    keys.push_back(std::uint64_t{total_order_key(position)} << 32 | t);
  }
  sort_keys(keys, spare);
  for (std::size_t i = 0; i < keys.size(); ++i) triangles[i] = static_cast<std::uint32_t>(keys[i]);

  const std::size_t half = triangles.size() / 2;
  const std::uint32_t left = build_node(nodes, mesh, group_boxes, triangles.first(half), keys, spare);
  const std::uint32_t right = build_node(nodes, mesh, group_boxes, triangles.subspan(half), keys, spare);
  nodes[index].kind = NodeKind::Internal;
  nodes[index].first = left;
  nodes[index].second = right;
  return index;
}

void AxisAlignedBoundingBoxTree::refit_node(std::size_t i, const TriangleMesh& mesh) {
  TreeNode& node = nodes_[i];
  FloatBox box;
  if (node.kind == NodeKind::Internal) {
    for (std::uint32_t child : {node.first, node.second}) {
      error::ensure(child > i && child < nodes_.size(), "tree children follow their parent");
      box.add(nodes_[child].min);
      box.add(nodes_[child].max);
    }
  } else {
    box = leaf_box(mesh, triangle_boxes_, node.first);
  }
  node.min = box.min;
  node.max = box.max;
}

void AxisAlignedBoundingBoxTree::set_triangle_boxes(const TriangleMesh& mesh, parallel::WorkerPool* pool) {
  if (!mesh.grouped()) {
    triangle_boxes_.clear();
    return;
  }
  triangle_boxes_.resize(mesh.triangles.size());
  parallel::for_each_chunk(pool, triangle_boxes_.size(), kParallelRefitNodes, [&](std::size_t begin, std::size_t end) {
    for (std::size_t t = begin; t < end; ++t) {
      const FloatBox box = box_of(mesh.corners(static_cast<std::uint32_t>(t)));
      triangle_boxes_[t] = {box.min, box.max};
    }
  });
}

void AxisAlignedBoundingBoxTree::refit(const TriangleMesh& mesh, parallel::WorkerPool* pool) {
  set_triangle_boxes(mesh, pool);
  if (pool == nullptr || !refits_in_parts()) {
    // Children always follow their parent, so a backward pass sees them first.
    for (std::size_t i = nodes_.size(); i-- > 0;) refit_node(i, mesh);
    return;
  }
  // In pre-order a subtree is one run of the array: the top levels are cut
  // into subtrees, which are refitted on their own, and then the nodes above
  // them, backwards. A box is a minimum and maximum, the same in any order.
  struct Run {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  std::vector<Run> runs{{0, nodes_.size()}};
  std::vector<std::size_t> above;
  const std::size_t wanted = kSubtreesPerThread * pool->threads_for(SIZE_MAX);
  while (runs.size() < wanted) {
    std::vector<Run> next;
    for (const Run& run : runs) {
      const TreeNode& node = nodes_[run.begin];
      if (node.kind != NodeKind::Internal) {
        next.push_back(run);
        continue;
      }
      error::ensure(node.first == run.begin + 1 && node.second > node.first && node.second < run.end,
                    "a subtree's children split its run");
      above.push_back(run.begin);
      next.push_back({node.first, node.second});
      next.push_back({node.second, run.end});
    }
    if (next.size() == runs.size()) break;
    runs = std::move(next);
  }
  parallel::for_each_chunk(pool, runs.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t r = begin; r < end; ++r) {
      for (std::size_t i = runs[r].end; i-- > runs[r].begin;) refit_node(i, mesh);
    }
  });
  std::ranges::sort(above, std::greater<>{});
  for (std::size_t i : above) refit_node(i, mesh);
}

std::vector<TrianglePair> AxisAlignedBoundingBoxTree::collide(const TriangleMesh& mesh,
                                                              const AxisAlignedBoundingBoxTree& other,
                                                              const TriangleMesh& other_mesh) const {
  if (nodes_.empty() || other.nodes_.empty()) return {};
  return collide_from({0, 0}, mesh, other, other_mesh);
}

std::vector<TrianglePair> AxisAlignedBoundingBoxTree::collide_from(NodePair start, const TriangleMesh& mesh,
                                                                   const AxisAlignedBoundingBoxTree& other,
                                                                   const TriangleMesh& other_mesh) const {
  error::ensure(start.first < nodes_.size() && start.second < other.nodes_.size(), "descent start nodes are in range");
  error::ensure(mesh.grouped() == other_mesh.grouped(), "both trees of a descent group their leaves alike");
  std::vector<TrianglePair> result;
  TriangleCache own_triangles(mesh);
  TriangleCache other_triangles(other_mesh);
  std::vector<NodePair> stack{start};
  while (!stack.empty()) {
    const auto [a_index, b_index] = stack.back();
    stack.pop_back();
    const TreeNode& a = nodes_[a_index];
    const TreeNode& b = other.nodes_[b_index];
    if (!boxes_overlap(a, b)) continue;
    // Pushing the second part first makes the first part the next one examined.
    if (const std::optional<std::pair<NodePair, NodePair>> parts = split(a_index, other, b_index)) {
      stack.push_back(parts->second);
      stack.push_back(parts->first);
    } else if (!mesh.grouped()) {
      const TriangleCache::Entry& first = own_triangles[a.first];
      const TriangleCache::Entry& second = other_triangles[b.first];
      if (triangle_intersection::triangles_intersect(first.corners, first.plane, second.corners, second.plane)) {
        result.emplace_back(a.first, b.first);
      }
    } else if (const std::optional<TrianglePair> crossing =
                   first_crossing(mesh.group(a.first), triangle_boxes_, own_triangles, b, other_mesh.group(b.first),
                                  other.triangle_boxes_, other_triangles)) {
      result.push_back(*crossing);
    }
  }
  return result;
}

std::optional<std::pair<NodePair, NodePair>> AxisAlignedBoundingBoxTree::split(
    std::uint32_t a_index, const AxisAlignedBoundingBoxTree& other, std::uint32_t b_index) const {
  const TreeNode& a = nodes_[a_index];
  const TreeNode& b = other.nodes_[b_index];
  // The larger of two internal boxes is split: descending one tree to its
  // leaves against a whole subtree of the other tests far more boxes when
  // one surface meets only a small part of the other.
  if (a.kind == NodeKind::Internal && (b.kind == NodeKind::Leaf || size_of(a) >= size_of(b))) {
    return std::pair{NodePair{a.first, b_index}, NodePair{a.second, b_index}};
  }
  if (b.kind == NodeKind::Internal) return std::pair{NodePair{a_index, b.first}, NodePair{a_index, b.second}};
  return std::nullopt;
}

std::vector<NodePair> AxisAlignedBoundingBoxTree::frontier(const AxisAlignedBoundingBoxTree& other,
                                                           std::size_t count) const {
  std::vector<NodePair> level;
  if (nodes_.empty() || other.nodes_.empty()) return level;
  level.emplace_back(0, 0);
  bool split_any = true;
  while (split_any && level.size() < count) {
    // Each pair is replaced in place by its parts in descent order, so the
    // list stays in the order the serial descent reaches these pairs.
    split_any = false;
    std::vector<NodePair> next;
    next.reserve(2 * level.size());
    for (const NodePair& pair : level) {
      if (!boxes_overlap(nodes_[pair.first], other.nodes_[pair.second])) continue;
      if (const std::optional<std::pair<NodePair, NodePair>> parts = split(pair.first, other, pair.second)) {
        next.push_back(parts->first);
        next.push_back(parts->second);
        split_any = true;
      } else {
        next.push_back(pair);
      }
    }
    level = std::move(next);
  }
  return level;
}

}  // namespace vossic::collision::axis_aligned_bounding_box_tree
