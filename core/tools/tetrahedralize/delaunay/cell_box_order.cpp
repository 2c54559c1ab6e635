#include "core/tools/tetrahedralize/delaunay/cell_box_order.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {
namespace {

constexpr std::size_t kCoordinates = 6;

FloatBox to_float_box(const Vector3& minimum, const Vector3& maximum) {
  return {static_cast<float>(minimum.x), static_cast<float>(minimum.y), static_cast<float>(minimum.z),
          static_cast<float>(maximum.x), static_cast<float>(maximum.y), static_cast<float>(maximum.z)};
}

float midpoint(float lower, float upper) { return (lower + upper) / 2.0f; }

}  // namespace

CellBoxOrder::CellBoxOrder(const Vector3& domain_minimum, const Vector3& domain_maximum)
    : domain_box_(to_float_box(domain_minimum, domain_maximum)) {
  Node root;
  root.split = midpoint(domain_box_[0], domain_box_[3]);
  nodes_.push_back(root);
  places_.emplace_back();
  nodes_.emplace_back();
  places_.emplace_back();
}

void CellBoxOrder::reserve(std::size_t items) {
  // Freed nodes stay in the tree: a run leaves about 1.3 to 1.6 nodes per
  // cell made.
  const std::size_t nodes = items + items / 2 + items / 4;
  nodes_.reserve(nodes);
  places_.reserve(nodes);
  item_nodes_.reserve(items + 1);
}

std::uint32_t CellBoxOrder::add_child(std::uint32_t node, bool right, float split) {
  const auto child = static_cast<std::uint32_t>(nodes_.size());
  Node fresh;
  fresh.split = split;
  nodes_.push_back(fresh);
  const std::uint32_t level = depth(node);
  Place place = places_[node];
  place.low &= ~kDepthMask;
  if (!right && level < 64) place.high |= std::uint64_t{1} << (63 - level);
  if (!right && level >= 64 && level < kPathBits) place.low |= std::uint64_t{1} << (127 - level);
  if (level < kPathBits) {
    place.low |= level + 1;
  } else {
    place.low |= kDeep;
    deep_places_.emplace(child, DeepPlace{node, level + 1});
  }
  places_.push_back(place);
  nodes_[node].children[right ? 1 : 0] = child;
  return child;
}

std::uint32_t CellBoxOrder::depth(std::uint32_t node) const {
  const std::uint64_t field = places_[node].low & kDepthMask;
  if (field != kDeep) return static_cast<std::uint32_t>(field);
  return deep_place(node).depth;
}

const CellBoxOrder::DeepPlace& CellBoxOrder::deep_place(std::uint32_t node) const {
  const auto found = deep_places_.find(node);
  if (found == deep_places_.end()) error::fault("the cell box order has no place for deep node " + std::to_string(node));
  return found->second;
}

namespace {

// Four single-precision lanes and four 32-bit masks, compared lane by lane.
using Lanes = float __attribute__((vector_size(16)));
using Masks = std::int32_t __attribute__((vector_size(16)));

Lanes load_lanes(const float* from) {
  Lanes lanes;
  std::memcpy(&lanes, from, sizeof lanes);
  return lanes;
}

Masks load_masks(const std::int32_t* from) {
  Masks masks;
  std::memcpy(&masks, from, sizeof masks);
  return masks;
}

// The sign bit of each of the four lanes, lane k in bit k.
unsigned side_bits(Masks masks) {
  using FloatLanes = float __attribute__((vector_size(16)));
  return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<FloatLanes>(masks)));
}

// Twelve levels that all take the path's side.
constexpr unsigned kAllSame = 0xfff;

// The first level at which the box leaves the path: where the side the
// box takes (right unless its coordinate lies below the split) is not the
// path's. Levels go twelve at a time, two rounds of the six coordinates in
// three lane compares; the rows hold room up to the next multiple of twelve
// past the path, and what a last chunk finds beyond the path is cut off.
std::size_t path_departure(const FloatBox& box, const float* splits, const std::int32_t* rights, std::size_t length) {
  constexpr std::size_t kChunk = 2 * kCoordinates;
  const Lanes first{box[0], box[1], box[2], box[3]};
  const Lanes second{box[4], box[5], box[0], box[1]};
  const Lanes third{box[2], box[3], box[4], box[5]};
  for (std::size_t level = 0; level < length; level += kChunk) {
    // A lane is all set while its level takes the path's side; the sign
    // bits of the twelve lanes, in level order, give the first that does
    // not.
    const unsigned same = side_bits((first < load_lanes(splits + level)) ^ load_masks(rights + level)) |
                          (side_bits((second < load_lanes(splits + level + 4)) ^ load_masks(rights + level + 4)) << 4) |
                          (side_bits((third < load_lanes(splits + level + 8)) ^ load_masks(rights + level + 8)) << 8);
    if (same != kAllSame) return std::min(length, level + static_cast<std::size_t>(std::countr_one(same)));
  }
  return length;
}

}  // namespace

float CellBoxOrder::child_split(std::size_t levels) const {
  const std::size_t coordinate = levels % kCoordinates;
  float lower = domain_box_[coordinate % 3];
  float upper = domain_box_[3 + coordinate % 3];
  bool lower_found = false;
  bool upper_found = false;
  for (std::size_t level = levels; level >= kCoordinates && !(lower_found && upper_found);) {
    level -= kCoordinates;
    if (path_rights_[level] != 0 && !lower_found) {
      lower = path_splits_[level];
      lower_found = true;
    }
    if (path_rights_[level] == 0 && !upper_found) {
      upper = path_splits_[level];
      upper_found = true;
    }
  }
  return midpoint(lower, upper);
}

std::uint32_t CellBoxOrder::descend(const FloatBox& box, std::uint32_t node, std::size_t& depth_reached) {
  // The rows are read through local pointers, so a step of the descent is a
  // node read and three row writes; they move only when the rows grow,
  // which is checked once per round of the six coordinates.
  const Node* const nodes = nodes_.data();
  float* splits = path_splits_.data();
  std::int32_t* rights = path_rights_.data();
  std::uint32_t* reached = path_nodes_.data();
  // A local level: through the reference every step would store it.
  std::size_t level = depth_reached;
  std::size_t coordinate = level % kCoordinates;
  // One level on coordinate c (a constant where it is inlined); true once
  // the node reached holds no item.
  const auto step = [&](std::size_t c) __attribute__((always_inline)) {
    const Node& at = nodes[node];
    const float split = at.split;
    // The path's mask for the side (all bits set for the right one) also
    // picks the child.
    const std::int32_t right = box[c] < split ? 0 : -1;
    const auto side = static_cast<std::size_t>(right & 1);
    splits[level] = split;
    rights[level] = right;
    std::uint32_t child = at.children[side];
    ++level;
    if (nodes[child].item != kNone) {
      reached[level - 1] = child;
      node = child;
      return false;
    }
    // A new node may move the node row: nothing reads it after this.
    if (child == kMissing) child = add_child(node, side != 0, child_split(level));
    reached[level - 1] = child;
    node = child;
    return true;
  };
  while (true) {
    // Room for this round and a chunk of the departure test beyond it.
    if (level + 3 * kCoordinates > path_splits_.size()) [[unlikely]] {
      const std::size_t room = 2 * level + 64;
      path_splits_.resize(room);
      path_rights_.resize(room);
      path_nodes_.resize(room);
      splits = path_splits_.data();
      rights = path_rights_.data();
      reached = path_nodes_.data();
    }
    // The coordinates of a round are constants: the round is entered at the
    // level's coordinate and goes on from the first.
    switch (coordinate) {
      case 0:
        if (step(0)) break;
        [[fallthrough]];
      case 1:
        if (step(1)) break;
        [[fallthrough]];
      case 2:
        if (step(2)) break;
        [[fallthrough]];
      case 3:
        if (step(3)) break;
        [[fallthrough]];
      case 4:
        if (step(4)) break;
        [[fallthrough]];
      default:
        if (step(5)) break;
        coordinate = 0;
        continue;
    }
    depth_reached = level;
    return node;
  }
}

void CellBoxOrder::insert(const FloatBox& box, std::uint32_t item) {
  std::size_t level = path_departure(box, path_splits_.data(), path_rights_.data(), path_length_);
  std::uint32_t node = level > 0 ? path_nodes_[level - 1] : 0;
  if (nodes_[node].item != kNone) node = descend(box, node, level);
  path_length_ = level;
  nodes_[node].item = item;
  if (item_nodes_.size() <= item) item_nodes_.resize(static_cast<std::size_t>(item) + 1, kNone);
  item_nodes_[item] = node;
}

void CellBoxOrder::no_box(std::uint32_t item) {
  error::fault("the cell box order holds no box " + std::to_string(item));
}

bool CellBoxOrder::precedes(std::uint32_t a, std::uint32_t b) const {
  const std::uint32_t x = item_nodes_.at(a);
  const std::uint32_t y = item_nodes_.at(b);
  if (x == kNone || y == kNone) error::fault("the cell box order compares a box it does not hold");
  const Place& px = places_[x];
  const Place& py = places_[y];
  const bool deep_x = (px.low & kDepthMask) == kDeep;
  const bool deep_y = (py.low & kDepthMask) == kDeep;
  if (px.high != py.high) return px.high < py.high;
  if (!deep_x && !deep_y) return px.low < py.low;
  // A deep node compares as its ancestor at the bits' last level, whose
  // bits it carries, unless that is the other node or the other's ancestor.
  const std::uint64_t low_x = deep_x ? (px.low & ~kDepthMask) | kPathBits : px.low;
  const std::uint64_t low_y = deep_y ? (py.low & ~kDepthMask) | kPathBits : py.low;
  if (low_x != low_y) return low_x < low_y;
  if (!deep_x) return true;
  if (!deep_y) return false;
  return precedes_by_walk(x, y);
}

bool CellBoxOrder::precedes_by_walk(std::uint32_t x, std::uint32_t y) const {
  // Both lie below one node at the bits' last level, so every node met on
  // the way up to where their paths part is deep too. Lift the deeper node
  // to the other's depth; a node meets its own subtree after itself.
  std::uint32_t depth_x = deep_place(x).depth;
  std::uint32_t depth_y = deep_place(y).depth;
  std::uint32_t below_x = kNone;
  std::uint32_t below_y = kNone;
  for (; depth_x > depth_y; --depth_x) {
    below_x = x;
    x = deep_place(x).parent;
  }
  for (; depth_y > depth_x; --depth_y) {
    below_y = y;
    y = deep_place(y).parent;
  }
  if (x == y) return below_x == kNone && below_y != kNone;
  while (deep_place(x).parent != deep_place(y).parent) {
    x = deep_place(x).parent;
    y = deep_place(y).parent;
  }
  // Siblings: the right one is searched first.
  return nodes_[deep_place(x).parent].children[1] == x;
}

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
