#include "core/tools/tetrahedralize/delaunay/cell_box_order.hpp"

#include <array>
#include <string>

#include "core/error/internal_fault.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {
namespace {

constexpr int kCoordinates = 6;
// A cell's box reaches this fraction of its extent beyond its upper corner.
constexpr double kCellBoxGrowth = 0.01;

FloatBox to_float_box(const Vector3& minimum, const Vector3& maximum) {
  return {static_cast<float>(minimum.x), static_cast<float>(minimum.y), static_cast<float>(minimum.z),
          static_cast<float>(maximum.x), static_cast<float>(maximum.y), static_cast<float>(maximum.z)};
}

float midpoint(float lower, float upper) { return (lower + upper) / 2.0f; }

}  // namespace

FloatBox cell_box(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  const std::array<Vector3, 4> corners{p0, p1, p2, p3};
  const AxisAlignedBoundingBox box = AxisAlignedBoundingBox::of_points(corners);
  return to_float_box(box.minimum, box.maximum + (box.maximum - box.minimum) * kCellBoxGrowth);
}

CellBoxOrder::CellBoxOrder(const Vector3& domain_minimum, const Vector3& domain_maximum)
    : domain_box_(to_float_box(domain_minimum, domain_maximum)) {
  Node root;
  root.split = midpoint(domain_box_[0], domain_box_[3]);
  nodes_.push_back(root);
}

void CellBoxOrder::insert(const FloatBox& box, std::uint32_t item) {
  FloatBox lower{};
  FloatBox upper{};
  for (int c = 0; c < kCoordinates; ++c) {
    lower[c] = domain_box_[c % 3];
    upper[c] = domain_box_[3 + c % 3];
  }
  std::uint32_t node = 0;
  int coordinate = 0;
  std::size_t level = 0;
  if (last_path_valid_) {
    for (; level < last_path_.size(); ++level) {
      const Step& step = last_path_[level];
      const bool go_right = !(box[coordinate] < step.split);
      if (go_right != step.right) break;
      (go_right ? lower : upper)[coordinate] = step.split;
      coordinate = coordinate + 1 == kCoordinates ? 0 : coordinate + 1;
      node = step.child;
    }
  }
  last_path_.resize(level);
  while (nodes_[node].item != kNone) {
    const float split = nodes_[node].split;
    const bool go_right = !(box[coordinate] < split);
    if (go_right) {
      lower[coordinate] = split;
    } else {
      upper[coordinate] = split;
    }
    const int next = coordinate + 1 == kCoordinates ? 0 : coordinate + 1;
    std::uint32_t child = go_right ? nodes_[node].right : nodes_[node].left;
    const bool fresh_child = child == kNone;
    if (fresh_child) {
      Node fresh;
      fresh.split = midpoint(lower[next], upper[next]);
      fresh.parent = node;
      fresh.depth = nodes_[node].depth + 1;
      child = static_cast<std::uint32_t>(nodes_.size());
      nodes_.push_back(fresh);
      (go_right ? nodes_[node].right : nodes_[node].left) = child;
    }
    last_path_.push_back(Step{split, go_right, child});
    node = child;
    coordinate = next;
    if (fresh_child) break;
  }
  last_path_valid_ = true;
  nodes_[node].item = item;
  if (item_nodes_.size() <= item) item_nodes_.resize(static_cast<std::size_t>(item) + 1, kNone);
  item_nodes_[item] = node;
}

void CellBoxOrder::remove(std::uint32_t item) {
  if (item >= item_nodes_.size() || item_nodes_[item] == kNone) {
    error::fault("the cell box order holds no box " + std::to_string(item));
  }
  nodes_[item_nodes_[item]].item = kNone;
  item_nodes_[item] = kNone;
  last_path_valid_ = false;
}

bool CellBoxOrder::precedes(std::uint32_t a, std::uint32_t b) const {
  std::uint32_t x = item_nodes_.at(a);
  std::uint32_t y = item_nodes_.at(b);
  if (x == kNone || y == kNone) error::fault("the cell box order compares a box it does not hold");
  // Lift the deeper node to the other's depth; a node meets its own
  // subtree after itself.
  std::uint32_t below_x = kNone;
  std::uint32_t below_y = kNone;
  while (nodes_[x].depth > nodes_[y].depth) {
    below_x = x;
    x = nodes_[x].parent;
  }
  while (nodes_[y].depth > nodes_[x].depth) {
    below_y = y;
    y = nodes_[y].parent;
  }
  if (x == y) return below_x == kNone && below_y != kNone;
  while (nodes_[x].parent != nodes_[y].parent) {
    x = nodes_[x].parent;
    y = nodes_[y].parent;
  }
  // Siblings: the right one is searched first.
  return nodes_[nodes_[x].parent].right == x;
}

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
