#include "core/tools/tetrahedralize/kernel/local_mesh_size/local_mesh_size.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::tetrahedralize::local_mesh_size {
namespace {

// How far the root reaches below the input box, per axis, as a fraction of
// the extent. The unequal shares keep box borders off the axis-aligned
// features that inputs tend to have.
constexpr Vector3 kLowerGrowth{0.0879, 0.1758, 0.26370000000000005};
// How far the root reaches beyond the input box on every axis.
constexpr double kUpperGrowth = 0.1;
// A leaf is refined only when its size is more than this factor above the
// new one, so spreading does not revisit boxes for marginal gains.
constexpr double kRefineFactor = 1.2;
// The answer of the minimum side where no box meets the query.
constexpr double kNoBoxSide = 1e8;

// The octant slot of a point relative to a centre; equal counts as below.
int octant(const GradingBox& box, const Vector3& point) {
  int slot = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (point[axis] > static_cast<double>(box.centre[axis])) slot |= 1 << axis;
  }
  return slot;
}

bool outside(const GradingBox& box, const Vector3& point) {
  const double half = box.half_side;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(point[axis] - static_cast<double>(box.centre[axis])) > half) return true;
  }
  return false;
}

GradingBox make_box(const Vector3& centre, double half_side) {
  GradingBox box;
  for (int axis = 0; axis < 3; ++axis) box.centre[axis] = static_cast<float>(centre[axis]);
  box.half_side = static_cast<float>(half_side);
  box.size = box.side();
  return box;
}

}  // namespace

LocalMeshSize LocalMeshSize::create(const Vector3& lower, const Vector3& upper, double grading) {
  Vector3 x1;
  Vector3 x2;
  for (int axis = 0; axis < 3; ++axis) {
    x1[axis] = (1.0 + kLowerGrowth[axis]) * lower[axis] - kLowerGrowth[axis] * upper[axis];
    x2[axis] = (1.0 + kUpperGrowth) * upper[axis] - kUpperGrowth * lower[axis];
  }
  const double side = std::max({x2.x - x1.x, x2.y - x1.y, x2.z - x1.z});
  LocalMeshSize octree;
  octree.grading = grading;
  octree.boxes.push_back(make_box(x1 + Vector3{side / 2, side / 2, side / 2}, side / 2));
  octree.reaches_.emplace_back();
  return octree;
}

void LocalMeshSize::no_box(std::uint32_t box) { error::fault("the local mesh size has no box " + std::to_string(box)); }

std::uint32_t LocalMeshSize::add_child(std::uint32_t parent, int slot) {
  const GradingBox& p = boxes[parent];
  const double quarter = static_cast<double>(p.half_side) / 2;
  Vector3 centre = p.centre_position();
  for (int axis = 0; axis < 3; ++axis) centre[axis] += (slot >> axis & 1) != 0 ? quarter : -quarter;
  const auto number = static_cast<std::uint32_t>(boxes.size());
  GradingBox child = make_box(centre, quarter);
  BoxReach reach = reaches_[parent];
  reach.parent = parent;
  for (int axis = 0; axis < 3; ++axis) {
    if ((slot >> axis & 1) != 0) {
      reach.lower[axis] = std::max(reach.lower[axis], p.centre[axis]);
    } else {
      reach.upper[axis] = std::min(reach.upper[axis], p.centre[axis]);
    }
  }
  boxes.push_back(child);
  reaches_.push_back(reach);
  boxes[parent].children[slot] = number;
  return number;
}

std::uint32_t LocalMeshSize::leaf(const Vector3& point) const { return leaf_from(0, point); }

std::uint32_t LocalMeshSize::leaf_from(std::uint32_t near, const Vector3& point) const {
  std::uint32_t box = near;
  box_at(box);
  while (box != 0 && !reaches_[box].holds(point)) box = reaches_[box].parent;
  while (const std::uint32_t child = boxes[box].children[octant(boxes[box], point)]) box = child;
  return box;
}

bool LocalMeshSize::has_finite_root() const {
  const GradingBox& root = box_at(0);
  return std::isfinite(root.half_side) && std::isfinite(root.centre[0]) && std::isfinite(root.centre[1]) &&
         std::isfinite(root.centre[2]);
}

double LocalMeshSize::mesh_size(const Vector3& point) const { return boxes[leaf(point)].size; }

void LocalMeshSize::set_mesh_size(const Vector3& point, double size) {
  if (size < 0.0) error::fault("a mesh size must not be negative");
  box_at(0);
  // A worklist, not recursion: deep refinement cannot exhaust the stack. The
  // pair pushed last is taken first; the order decides which boxes appear.
  // Each neighbour's leaf is sought from the box just sized, its near
  // neighbour in the tree.
  std::vector<SizeItem>& stack = stack_;
  stack.assign(1, {point, size, 0});
  while (!stack.empty()) {
    const auto [q, s, near] = stack.back();
    stack.pop_back();
    if (outside(boxes[0], q)) continue;
    std::uint32_t box = leaf_from(near, q);
    if (!(boxes[box].size > kRefineFactor * s)) continue;
    if (marked_ && !before_change_) keep_marked();
    while (s < boxes[box].side()) box = add_child(box, octant(boxes[box], q));
    boxes[box].size = s;
    const double a = boxes[box].side();
    const double spread = s + grading * a;
    stack.push_back({q - Vector3{0, 0, a}, spread, box});
    stack.push_back({q + Vector3{0, 0, a}, spread, box});
    stack.push_back({q - Vector3{0, a, 0}, spread, box});
    stack.push_back({q + Vector3{0, a, 0}, spread, box});
    stack.push_back({q - Vector3{a, 0, 0}, spread, box});
    stack.push_back({q + Vector3{a, 0, 0}, spread, box});
  }
}

void LocalMeshSize::mark() {
  marked_ = true;
  before_change_.reset();
}

void LocalMeshSize::keep_marked() {
  LocalMeshSize kept = *this;
  kept.marked_ = false;
  kept.before_change_.reset();
  kept.stack_ = {};
  before_change_ = std::make_shared<const LocalMeshSize>(std::move(kept));
}

void LocalMeshSize::restore_mark() {
  if (!marked_ || !before_change_) return;
  std::shared_ptr<const LocalMeshSize> kept = std::move(before_change_);
  *this = *kept;
  marked_ = true;
  before_change_ = std::move(kept);
}

void LocalMeshSize::drop_mark() {
  marked_ = false;
  before_change_.reset();
}

double LocalMeshSize::minimum_side_in(std::uint32_t box, const Vector3& query_minimum,
                                      const Vector3& query_maximum) const {
  box_at(box);
  return least_side_below(box, query_minimum, query_maximum);
}

double LocalMeshSize::least_side_below(std::uint32_t box, const Vector3& query_minimum,
                                       const Vector3& query_maximum) const {
  // A box that misses gives 1e8, one that meets its side and its children's
  // answers; the least of all is the answer. A recursion no deeper than the
  // tree (halving a single-precision side reaches the range's end within a
  // few hundred levels), where a worklist was a heap allocation per call.
  const GradingBox& current = boxes[box];
  if (!current.meets(query_minimum, query_maximum)) return kNoBoxSide;
  double least = current.side();
  for (const std::uint32_t child : current.children) {
    if (child != 0) least = std::min(least, least_side_below(child, query_minimum, query_maximum));
  }
  return least;
}

double LocalMeshSize::minimum_mesh_size(const Vector3& a, const Vector3& b) const {
  const Vector3 lower{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  const Vector3 upper{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  return minimum_side_in(0, lower, upper);
}

void LocalMeshSize::cut_boundary(const Vector3& lower, const Vector3& upper) {
  const std::pair<Vector3, Vector3> region{lower, upper};
  cut_boundaries(std::span(&region, 1));
}

std::vector<bool> LocalMeshSize::leading_to(std::uint32_t first) const {
  std::vector<bool> leads(boxes.size(), first == 0);
  if (first == 0) return leads;
  for (std::uint32_t box = first; box < boxes.size(); ++box) {
    for (std::uint32_t up = box; !leads[up]; up = reaches_[up].parent) {
      leads[up] = true;
      if (up == 0) break;
    }
  }
  return leads;
}

void LocalMeshSize::cut_boundaries(std::span<const std::pair<Vector3, Vector3>> regions, std::uint32_t first) {
  if (boxes.size() <= first || regions.empty()) return;
  DepthRows rows(1);
  rows[0].resize(regions.size());
  for (std::uint32_t k = 0; k < regions.size(); ++k) rows[0][k] = k;
  cut_below(0, 0, regions, rows, first, leading_to(first));
}

void LocalMeshSize::cut_below(std::uint32_t box, std::size_t depth,
                              std::span<const std::pair<Vector3, Vector3>> regions, DepthRows& rows,
                              std::uint32_t first, const std::vector<bool>& leads) {
  if (rows.size() <= depth + 1) rows.emplace_back();
  std::vector<std::uint32_t>& meeting = rows[depth + 1];
  meeting.clear();
  GradingBox& b = boxes[box];
  const GradingBox::Bounds bounds = b.bounds();
  for (const std::uint32_t k : rows[depth]) {
    if (bounds.meet(regions[k].first, regions[k].second)) meeting.push_back(k);
  }
  if (meeting.empty()) return;
  if (box >= first) b.cut = true;
  const auto children = b.children;
  for (const std::uint32_t child : children) {
    if (child != 0 && leads[child]) cut_below(child, depth + 1, regions, rows, first, leads);
  }
}

}  // namespace vossic::tools::tetrahedralize::local_mesh_size
