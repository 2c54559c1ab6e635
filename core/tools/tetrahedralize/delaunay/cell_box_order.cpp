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
  places_.emplace_back();
}

std::uint32_t CellBoxOrder::add_child(std::uint32_t node, bool right, float split) {
  const auto child = static_cast<std::uint32_t>(nodes_.size());
  Node fresh;
  fresh.split = split;
  nodes_.push_back(fresh);
  Place place = places_[node];
  const std::uint32_t level = place.depth;
  if (!right && level < 64) place.high |= std::uint64_t{1} << (63 - level);
  if (!right && level >= 64 && level < kPathBits) place.low |= std::uint64_t{1} << (127 - level);
  place.parent = node;
  place.depth = level + 1;
  places_.push_back(place);
  (right ? nodes_[node].right : nodes_[node].left) = child;
  return child;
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
    const std::size_t length = last_path_.size();
    while (level < length) {
      const Step& step = last_path_[level];
      if (!(box[coordinate] < step.split) != step.right) break;
      coordinate = coordinate + 1 == kCoordinates ? 0 : coordinate + 1;
      ++level;
    }
    if (level > 0) {
      const Step& step = last_path_[level - 1];
      node = step.child;
      lower = step.lower;
      upper = step.upper;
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
    if (fresh_child) child = add_child(node, go_right, midpoint(lower[next], upper[next]));
    last_path_.push_back(Step{split, go_right, child, lower, upper});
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
  const std::uint32_t x = item_nodes_.at(a);
  const std::uint32_t y = item_nodes_.at(b);
  if (x == kNone || y == kNone) error::fault("the cell box order compares a box it does not hold");
  const Place& px = places_[x];
  const Place& py = places_[y];
  if (px.depth > kPathBits || py.depth > kPathBits) return precedes_by_walk(x, y);
  if (px.high != py.high) return px.high < py.high;
  if (px.low != py.low) return px.low < py.low;
  return px.depth < py.depth;
}

bool CellBoxOrder::precedes_by_walk(std::uint32_t x, std::uint32_t y) const {
  // Lift the deeper node to the other's depth; a node meets its own
  // subtree after itself.
  std::uint32_t below_x = kNone;
  std::uint32_t below_y = kNone;
  while (places_[x].depth > places_[y].depth) {
    below_x = x;
    x = places_[x].parent;
  }
  while (places_[y].depth > places_[x].depth) {
    below_y = y;
    y = places_[y].parent;
  }
  if (x == y) return below_x == kNone && below_y != kNone;
  while (places_[x].parent != places_[y].parent) {
    x = places_[x].parent;
    y = places_[y].parent;
  }
  // Siblings: the right one is searched first.
  return nodes_[places_[x].parent].right == x;
}

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
