/*
 * Files boxes in a binary tree whose levels split the six box coordinates in turn, three minima
 * and then three maxima, each at the midpoint of the cell left by the splits above. Insertion
 * walks down from the root to the first node without an item, widening the union box of each node
 * it passes. Removal finds the node through a table indexed by item, empties it but leaves it
 * linked, and then recomputes the unions upwards.
 */
#include "core/tools/tetrahedralize/kernel/geometry/axis_aligned_bounding_box_search_tree.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::tetrahedralize::axis_aligned_bounding_box_search_tree {
namespace {

constexpr int kCoordinates = 6;

FloatBox to_float_box(const Vector3& minimum, const Vector3& maximum) {
  return {static_cast<float>(minimum.x), static_cast<float>(minimum.y), static_cast<float>(minimum.z),
          static_cast<float>(maximum.x), static_cast<float>(maximum.y), static_cast<float>(maximum.z)};
}

float midpoint(float lower, float upper) { return (lower + upper) / 2.0f; }

void widen(FloatBox& held, const FloatBox& box) {
  for (int axis = 0; axis < 3; ++axis) {
    held[axis] = std::min(held[axis], box[axis]);
    held[3 + axis] = std::max(held[3 + axis], box[3 + axis]);
  }
}

// The lower and upper bound of the domain in each of the six coordinates:
// coordinate c covers axis c mod 3.
std::pair<FloatBox, FloatBox> domain_cell(const FloatBox& domain) {
  // A box's minimum and maximum on an axis share that axis's range: coordinate 4, the maximum y,
  // runs from domain[1] to domain[4].
  FloatBox lower{};
  FloatBox upper{};
  for (int c = 0; c < kCoordinates; ++c) {
    lower[c] = domain[c % 3];
    upper[c] = domain[3 + c % 3];
  }
  return {lower, upper};
}

}  // namespace

AxisAlignedBoundingBoxSearchTree::AxisAlignedBoundingBoxSearchTree(const Vector3& domain_minimum,
                                                                   const Vector3& domain_maximum)
    : domain_box_(to_float_box(domain_minimum, domain_maximum)) {
  // The root exists without an item from the start, so `insert` can read node 0 unconditionally
  // and the first box lands there.
  Node root;
  root.split = midpoint(domain_box_[0], domain_box_[3]);
  nodes_.push_back(root);
}

void AxisAlignedBoundingBoxSearchTree::reserve(std::uint32_t items) {
  nodes_.reserve(items);
  // Item numbers index this table directly; the extra entry makes room for number `items` itself.
  item_nodes_.reserve(static_cast<std::size_t>(items) + 1);
}

void AxisAlignedBoundingBoxSearchTree::insert(const Vector3& minimum, const Vector3& maximum, std::uint32_t item) {
  const FloatBox box = to_float_box(minimum, maximum);
  auto [lower, upper] = domain_cell(domain_box_);
  std::uint32_t node = 0;
  std::uint32_t depth = 0;
  int coordinate = 0;
  widen(nodes_[node].held, box);
  while (nodes_[node].item.has_value()) {
    const float split = nodes_[node].split;
    // Equal values go right. With a domain x range of 0 to 8 the root splits at 4; a box with
    // minimum x 5 goes right, leaving 4 to 8, so that coordinate's next split, six levels down, is
    // at 6.
    const bool go_right = !(box[coordinate] < split);
    if (go_right) {
      lower[coordinate] = split;
    } else {
      upper[coordinate] = split;
    }
    const int next = (coordinate + 1) % kCoordinates;
    std::optional<std::uint32_t> child = go_right ? nodes_[node].right : nodes_[node].left;
    if (!child) {
      Node fresh;
      // The child is split on the coordinate after the one just decided.
      fresh.split = midpoint(lower[next], upper[next]);
      fresh.parent = node;
      const auto number = static_cast<std::uint32_t>(nodes_.size());
      nodes_.push_back(fresh);
      if (go_right) {
        nodes_[node].right = number;
      } else {
        nodes_[node].left = number;
      }
      node = number;
      depth_ = std::max(depth_, depth + 1);
      widen(nodes_[node].held, box);
      break;
    }
    node = *child;
    ++depth;
    coordinate = next;
    widen(nodes_[node].held, box);
  }
  // The node is either fresh or one emptied earlier, whose split and children still hold.
  nodes_[node].item = item;
  nodes_[node].item_box = box;
  if (item_nodes_.size() <= item) item_nodes_.resize(static_cast<std::size_t>(item) + 1);
  item_nodes_[item] = node;
}

void AxisAlignedBoundingBoxSearchTree::remove(std::uint32_t item) {
  if (item >= item_nodes_.size() || !item_nodes_[item].has_value()) {
    error::fault("the box search tree holds no box " + std::to_string(item));
  }
  std::uint32_t number = *item_nodes_[item];
  nodes_[number].item.reset();
  item_nodes_[item].reset();
  // The unions shrink from the node up; where one stays as it was, those
  // above it do too.
  for (;;) {
    Node& node = nodes_[number];
    // Rebuilt from scratch, as a union does not record which box set each bound.
    FloatBox held = kNothingHeld;
    if (node.item) widen(held, node.item_box);
    if (node.left) widen(held, nodes_[*node.left].held);
    if (node.right) widen(held, nodes_[*node.right].held);
    if (held == node.held) return;
    node.held = held;
    if (number == 0) return;
    number = node.parent;
  }
}

void AxisAlignedBoundingBoxSearchTree::intersecting(const Vector3& minimum, const Vector3& maximum,
                                                    std::vector<std::uint32_t>& result) const {
  // Earlier results are dropped, but the vector keeps its room for repeated queries.
  result.clear();
  visit_intersecting(minimum, maximum, [&result](std::uint32_t item) {
    result.push_back(item);
    return true;
  });
}

}  // namespace vossic::tools::tetrahedralize::axis_aligned_bounding_box_search_tree
