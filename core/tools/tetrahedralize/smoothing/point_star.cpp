#include "core/tools/tetrahedralize/smoothing/point_star.hpp"

#include <bit>
#include <cmath>
#include <new>

#include "core/tools/tetrahedralize/badness.hpp"

namespace vossic::tools::tetrahedralize::smoothing {
namespace {

using badness::kExactVolumeFactor;
using badness::kFlatVolumeRatio;
using badness::kShapeDerivativeFactor;
using badness::kShapeFactor;
using badness::kVolumeFactor;

// No target size: shape only.
constexpr double kNoSize = -1.0;

// The corners in the order that puts slot k last (an even permutation).
constexpr int kLastOrder[4][4] = {{3, 2, 1, 0}, {2, 3, 0, 1}, {1, 0, 3, 2}, {0, 1, 2, 3}};

// Per slot, which of the element's three fixed edges (counted in
// kEdgeCorners order) join the turned corners p0 p1, p0 p2 and p1 p2 of
// kLastOrder. An edge's squared length does not depend on its direction,
// bit for bit.
constexpr std::array<std::array<int, 3>, 4> kTurnedEdges = [] {
  std::array<std::array<int, 3>, 4> table{};
  constexpr int kTurnedPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int slot = 0; slot < 4; ++slot) {
    for (int pair = 0; pair < 3; ++pair) {
      const int a = kLastOrder[slot][kTurnedPairs[pair][0]];
      const int b = kLastOrder[slot][kTurnedPairs[pair][1]];
      int fixed = 0;
      for (const auto& [from, to] : badness::kEdgeCorners) {
        if (from == slot || to == slot) continue;
        if ((from == a && to == b) || (from == b && to == a)) table[slot][pair] = fixed;
        ++fixed;
      }
    }
  }
  return table;
}();
static_assert(kTurnedEdges[1][0] == 2 && kTurnedEdges[1][1] == 0 && kTurnedEdges[3][2] == 2);

using LaneMask = std::int64_t __attribute__((vector_size(16)));

Lanes lane_sqrt(Lanes v) {
#if defined(__SSE2__)
  return __builtin_ia32_sqrtpd(v);
#else
  return Lanes{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

Lanes select(LaneMask mask, Lanes when_set, Lanes otherwise) { return mask ? when_set : otherwise; }

LaneVector broadcast(const Vector3& v) { return {Lanes{v.x, v.x}, Lanes{v.y, v.y}, Lanes{v.z, v.z}}; }

LaneVector operator-(const LaneVector& a, const LaneVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Vector3's dot and cross products, operation by operation.
Lanes dot(const LaneVector& a, const LaneVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

LaneVector cross(const LaneVector& a, const LaneVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void set_lane(LaneVector& lanes, int lane, const Vector3& v) {
  lanes.x[lane] = v.x;
  lanes.y[lane] = v.y;
  lanes.z[lane] = v.z;
}

void copy_lane(Lanes& lanes) { lanes[1] = lanes[0]; }

void copy_lane(LaneVector& lanes) {
  copy_lane(lanes.x);
  copy_lane(lanes.y);
  copy_lane(lanes.z);
}

Vector3 lane_of(const LaneVector& lanes, int lane) { return {lanes.x[lane], lanes.y[lane], lanes.z[lane]}; }

// The squared length of the edge between corners i and j, as the badness
// measures it (the sign of a difference does not change its square).
double squared_edge(const std::array<Vector3, 4>& corners, int i, int j) {
  return (corners[j] - corners[i]).length_squared();
}

// The squared lengths of the edges that do not hold corner `slot`, in
// kEdgeCorners order.
std::array<double, 3> fixed_edges_of(const std::array<Vector3, 4>& corners, int slot) {
  std::array<double, 3> edges;
  int e = 0;
  for (int i = 0; i < 6; ++i) {
    const auto [from, to] = badness::kEdgeCorners[i];
    if (from != slot && to != slot) edges[e++] = squared_edge(corners, from, to);
  }
  return edges;
}

}  // namespace

void PointStar::fill_value_lane(ValueBlock& block, int lane, const std::array<Vector3, 4>& c, int slot,
                                const FixedEdges& edges) {
  int f = 0;
  for (int k = 0; k < 4; ++k) {
    if (k != slot) set_lane(block.fixed[f++], lane, c[k]);
  }
  for (int e = 0; e < 3; ++e) block.fixed_edges[e][lane] = edges[e];
  // The triple product (c1 − c0) · ((c2 − c0) × (c3 − c0)) keeps what does
  // not hold the point.
  switch (slot) {
    case 1: set_lane(block.first, lane, (c[2] - c[0]).cross(c[3] - c[0])); break;
    case 2:
      set_lane(block.first, lane, c[1] - c[0]);
      set_lane(block.second, lane, c[3] - c[0]);
      break;
    case 3:
      set_lane(block.first, lane, c[1] - c[0]);
      set_lane(block.second, lane, c[2] - c[0]);
      break;
    default: break;
  }
}

void PointStar::fill_gradient_lane(GradientBlock& block, int lane, const std::array<Vector3, 4>& c, int slot,
                                   const FixedEdges& edges) {
  const int* order = kLastOrder[slot];
  const std::array<Vector3, 4> p{c[order[0]], c[order[1]], c[order[2]], c[order[3]]};
  for (int k = 0; k < 3; ++k) set_lane(block.corner[k], lane, p[k]);
  set_lane(block.first, lane, p[1] - p[0]);
  set_lane(block.second, lane, p[2] - p[0]);
  set_lane(block.volume_gradient, lane, (p[1] - p[0]).cross(p[2] - p[0]) * kExactVolumeFactor);
  // The summed squared lengths start 0 + e01 + e02, which is e01 + e02.
  const auto& turned = kTurnedEdges[slot];
  block.leading_edges[lane] = edges[turned[0]] + edges[turned[1]];
  block.middle_edge[lane] = edges[turned[2]];
}

void PointStar::copy_first_lane(ValueBlock& block) {
  for (LaneVector& corner : block.fixed) copy_lane(corner);
  for (Lanes& edge : block.fixed_edges) copy_lane(edge);
  copy_lane(block.first);
  copy_lane(block.second);
  block.element[1] = -1;
}

void PointStar::copy_first_lane(GradientBlock& block) {
  for (LaneVector& corner : block.corner) copy_lane(corner);
  copy_lane(block.first);
  copy_lane(block.second);
  copy_lane(block.volume_gradient);
  copy_lane(block.leading_edges);
  copy_lane(block.middle_edge);
  block.element[1] = -1;
}

void PointStar::assign(const Mesh& mesh, std::span<const ElementIndex> elements, PointIndex point) {
  for (auto& blocks : value_blocks_) blocks.used = 0;
  gradient_blocks_.used = 0;
  others_.clear();
  slots_.clear();
  // Per slot, the lane the next element takes.
  std::array<int, 4> value_lane{0, 0, 0, 0};
  int gradient_lane = 0;
  // The star's elements and corners lie scattered in the mesh. Read first in
  // a short loop, their loads overlap instead of waiting one element at a
  // time behind the long work of laying each out.
  star_corners_.resize(elements.size());
  moving_.resize(elements.size());
  for (std::size_t n = 0; n < elements.size(); ++n) {
    const auto& k = mesh.volume_elements[elements[n]].corners;
    moving_[n] = static_cast<std::uint8_t>((k[0] == point ? 1u : 0u) | (k[1] == point ? 2u : 0u) |
                                           (k[2] == point ? 4u : 0u) | (k[3] == point ? 8u : 0u));
    // Built in place: a default array would be zeroed first.
    new (&star_corners_[n])
        std::array<Vector3, 4>{mesh.position(k[0]), mesh.position(k[1]), mesh.position(k[2]), mesh.position(k[3])};
  }
  for (std::size_t n = 0; n < elements.size(); ++n) {
    const unsigned moving = moving_[n];
    const std::array<Vector3, 4>& c = star_corners_[n];
    const auto index = static_cast<std::int32_t>(n);
    // Not exactly one slot (the build has no popcount instruction).
    if (moving == 0 || (moving & (moving - 1)) != 0) {
      others_.push_back({c, moving, index});
      slots_.push_back(-1);
      continue;
    }
    const int slot = std::countr_zero(moving);
    slots_.push_back(static_cast<std::int8_t>(slot));

    const FixedEdges edges = fixed_edges_of(c, slot);

    int& lane = value_lane[slot];
    ValueBlock& value = lane == 0 ? value_blocks_[slot].next() : value_blocks_[slot].last();
    value.element[lane] = index;
    fill_value_lane(value, lane, c, slot, edges);
    lane = 1 - lane;

    GradientBlock& gradient = gradient_lane == 0 ? gradient_blocks_.next() : gradient_blocks_.last();
    gradient.element[gradient_lane] = index;
    fill_gradient_lane(gradient, gradient_lane, c, slot, edges);
    gradient_lane = 1 - gradient_lane;
  }
  // A block's unused lane computes a copy of its first: the same inputs
  // give the same bits, and nothing reads them.
  for (int slot = 0; slot < 4; ++slot) {
    if (value_lane[slot] == 0) continue;
    copy_first_lane(value_blocks_[slot].last());
  }
  if (gradient_lane != 0) copy_first_lane(gradient_blocks_.last());
  values_.resize(elements.size());
  gradients_.resize(elements.size());
}

template <int Slot>
void PointStar::values_of(std::span<const ValueBlock> blocks, const LaneVector& m) const {
  for (const ValueBlock& block : blocks) {
    const LaneVector* c = block.fixed;
    Lanes edge[6];
    Lanes triple;
    if constexpr (Slot == 0) {
      // Fixed corners c1, c2, c3; every difference from c0 moves.
      const LaneVector a = c[0] - m;
      const LaneVector b = c[1] - m;
      const LaneVector d = c[2] - m;
      edge[0] = dot(a, a);
      edge[1] = dot(b, b);
      edge[2] = dot(d, d);
      edge[3] = block.fixed_edges[0];
      edge[4] = block.fixed_edges[1];
      edge[5] = block.fixed_edges[2];
      triple = dot(a, cross(b, d));
    } else if constexpr (Slot == 1) {
      // Fixed c0, c2, c3.
      const LaneVector a = m - c[0];
      const LaneVector b = c[1] - m;
      const LaneVector d = c[2] - m;
      edge[0] = dot(a, a);
      edge[1] = block.fixed_edges[0];
      edge[2] = block.fixed_edges[1];
      edge[3] = dot(b, b);
      edge[4] = dot(d, d);
      edge[5] = block.fixed_edges[2];
      triple = dot(a, block.first);
    } else if constexpr (Slot == 2) {
      // Fixed c0, c1, c3.
      const LaneVector b = m - c[0];
      const LaneVector a = m - c[1];
      const LaneVector d = c[2] - m;
      edge[0] = block.fixed_edges[0];
      edge[1] = dot(b, b);
      edge[2] = block.fixed_edges[1];
      edge[3] = dot(a, a);
      edge[4] = block.fixed_edges[2];
      edge[5] = dot(d, d);
      triple = dot(block.first, cross(b, block.second));
    } else {
      // Fixed c0, c1, c2.
      const LaneVector d = m - c[0];
      const LaneVector a = m - c[1];
      const LaneVector b = m - c[2];
      edge[0] = block.fixed_edges[0];
      edge[1] = block.fixed_edges[1];
      edge[2] = dot(d, d);
      edge[3] = block.fixed_edges[2];
      edge[4] = dot(a, a);
      edge[5] = dot(b, b);
      triple = dot(block.first, cross(block.second, d));
    }
    Lanes l = edge[0];
    for (int i = 1; i < 6; ++i) l += edge[i];
    const Lanes e = lane_sqrt(l) * l;
    const Lanes v = triple * kVolumeFactor;
    const Lanes f = kShapeFactor * e / v;
    const Lanes badness = select(v <= kFlatVolumeRatio * e, Lanes{badness::kFlatBadness, badness::kFlatBadness}, f * f);
    values_[block.element[0]] = badness[0];
    if (block.element[1] >= 0) values_[block.element[1]] = badness[1];
  }
}

double PointStar::value(const Vector3& moved) const {
  const LaneVector m = broadcast(moved);
  values_of<0>(value_blocks_[0].in_use(), m);
  values_of<1>(value_blocks_[1].in_use(), m);
  values_of<2>(value_blocks_[2].in_use(), m);
  values_of<3>(value_blocks_[3].in_use(), m);
  for (const OtherElement& other : others_) {
    std::array<Vector3, 4> corners = other.corners;
    for (int k = 0; k < 4; ++k) {
      if ((other.moving >> k) & 1u) corners[k] = moved;
    }
    values_[other.element] = badness::tetrahedron_badness(corners, kNoSize);
  }
  double sum = 0.0;
  for (const double v : values_) sum += v;
  return sum;
}

template <typename Take>
void PointStar::gradients_of(const Vector3& moved, Take&& take) const {
  const LaneVector q = broadcast(moved);
  for (const GradientBlock& block : gradient_blocks_.in_use()) {
    const LaneVector d0 = q - block.corner[0];
    const LaneVector d1 = q - block.corner[1];
    const LaneVector d2 = q - block.corner[2];
    // e01 + e02 + e03 + e12 + e13 + e23 in the badness's order.
    const Lanes l = block.leading_edges + dot(d0, d0) + block.middle_edge + dot(d1, d1) + dot(d2, d2);
    const Lanes root_l = lane_sqrt(l);
    const Lanes e = root_l * l;
    const Lanes v = dot(block.first, cross(block.second, d0)) * kVolumeFactor;
    const Lanes f = kShapeFactor * e / v;
    const Lanes along_l = kShapeDerivativeFactor * root_l / v;
    const Lanes along_v = kShapeFactor * e / (v * v);
    const Lanes zero{0.0, 0.0};
    // The badness sums its edge derivatives 2 (q − pᵢ) from zero.
    const LaneVector grad_l{zero + d0.x * 2.0 + d1.x * 2.0 + d2.x * 2.0, zero + d0.y * 2.0 + d1.y * 2.0 + d2.y * 2.0,
                            zero + d0.z * 2.0 + d1.z * 2.0 + d2.z * 2.0};
    const Lanes twice_f = 2.0 * f;
    const LaneMask flat = v <= kFlatVolumeRatio * e;
    const LaneVector g{select(flat, zero, (grad_l.x * along_l - block.volume_gradient.x * along_v) * twice_f),
                       select(flat, zero, (grad_l.y * along_l - block.volume_gradient.y * along_v) * twice_f),
                       select(flat, zero, (grad_l.z * along_l - block.volume_gradient.z * along_v) * twice_f)};
    take(block, g);
  }
}

Vector3 PointStar::gradient(const Vector3& moved) const {
  Vector3 sum;
  if (others_.empty()) {
    // The blocks hold the star's elements in order, so the sum runs as the
    // blocks come, without a round trip through memory per element.
    gradients_of(moved, [&](const GradientBlock& block, const LaneVector& g) {
      sum += lane_of(g, 0);
      if (block.element[1] >= 0) sum += lane_of(g, 1);
    });
    return sum;
  }
  gradients_of(moved, [&](const GradientBlock& block, const LaneVector& g) {
    gradients_[block.element[0]] = lane_of(g, 0);
    if (block.element[1] >= 0) gradients_[block.element[1]] = lane_of(g, 1);
  });
  std::size_t next_other = 0;
  for (std::size_t n = 0; n < slots_.size(); ++n) {
    if (slots_[n] >= 0) {
      sum += gradients_[n];
      continue;
    }
    // Each slot of such an element adds its own gradient, as the scalar sum does.
    const OtherElement& other = others_[next_other++];
    std::array<Vector3, 4> corners = other.corners;
    for (int k = 0; k < 4; ++k) {
      if ((other.moving >> k) & 1u) corners[k] = moved;
    }
    for (int k = 0; k < 4; ++k) {
      if ((other.moving >> k) & 1u) sum += badness::tetrahedron_badness_gradient(corners, k, kNoSize).gradient;
    }
  }
  return sum;
}

}  // namespace vossic::tools::tetrahedralize::smoothing
