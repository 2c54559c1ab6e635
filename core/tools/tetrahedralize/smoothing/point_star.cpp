#include "core/tools/tetrahedralize/smoothing/point_star.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "core/tools/tetrahedralize/kernel/badness.hpp"

// The compilers note that a four-lane vector passes between functions
// differently with and without AVX. This file's lane helpers are always
// inlined, so no such vector crosses a call; the file builds on its own
// (outside the unity batches), so the setting stays here.
#if defined(__clang__)
#if __has_warning("-Wpsabi")
#pragma clang diagnostic ignored "-Wpsabi"
#endif
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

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
// The corners other than slot k, in corner order.
constexpr int kOtherCorners[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};

// Per slot k, where each of the first three corners in kLastOrder[k] stands
// among kOtherCorners[k].
constexpr auto kFixedOfTurned = [] {
  std::array<std::array<int, 3>, 4> fixed{};
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 3; ++j) {
      for (int f = 0; f < 3; ++f) {
        if (kOtherCorners[k][f] == kLastOrder[k][j]) fixed[k][j] = f;
      }
    }
  }
  return fixed;
}();

using LaneMask = std::int64_t __attribute__((vector_size(8 * kLanes), aligned(8 * kLanes)));
using LanePair = double __attribute__((vector_size(16)));

// An element's four corner numbers, compared at once: separate compares and
// ors were a large part of laying out a star.
using CornerLanes = std::uint32_t __attribute__((vector_size(16)));
using CornerMask = std::int32_t __attribute__((vector_size(16)));

// Bit j set where lane j of the mask is.
unsigned lane_bits(const CornerMask& mask) {
  using FloatLanes = float __attribute__((vector_size(16)));
  return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<FloatLanes>(mask)));
}

// The helpers below are inlined into both builds of the evaluations (see
// value), so each runs on the vector width of the build that calls it.
#define VOSSIC_LANES_INLINE [[gnu::always_inline]] inline

// Two lanes at a time: the pair form has an instruction in every build.
VOSSIC_LANES_INLINE LanePair pair_sqrt(const LanePair& v) {
#if defined(__SSE2__)
  return __builtin_ia32_sqrtpd(v);
#else
  return LanePair{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

VOSSIC_LANES_INLINE Lanes lane_sqrt(const Lanes& v) {
  Lanes root;
  for (int h = 0; h < kLanes; h += 2) {
    const LanePair pair = pair_sqrt(LanePair{v[h], v[h + 1]});
    root[h] = pair[0];
    root[h + 1] = pair[1];
  }
  return root;
}

VOSSIC_LANES_INLINE Lanes splat(double x) {
  Lanes lanes;
  for (int i = 0; i < kLanes; ++i) lanes[i] = x;
  return lanes;
}

VOSSIC_LANES_INLINE Lanes select(const LaneMask& mask, const Lanes& when_set, const Lanes& otherwise) {
  return mask ? when_set : otherwise;
}

VOSSIC_LANES_INLINE LaneVector broadcast(const Vector3& v) { return {splat(v.x), splat(v.y), splat(v.z)}; }

VOSSIC_LANES_INLINE LaneVector operator-(const LaneVector& a, const LaneVector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Vector3's dot and cross products, operation by operation.
VOSSIC_LANES_INLINE Lanes dot(const LaneVector& a, const LaneVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

VOSSIC_LANES_INLINE LaneVector cross(const LaneVector& a, const LaneVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

VOSSIC_LANES_INLINE Vector3 lane_of(const LaneVector& lanes, int lane) {
  return {lanes.x[lane], lanes.y[lane], lanes.z[lane]};
}

#undef VOSSIC_LANES_INLINE

void set_lane(LaneVector& lanes, int lane, double x, double y, double z) {
  lanes.x[lane] = x;
  lanes.y[lane] = y;
  lanes.z[lane] = z;
}

// Lanes from `first` on copy lane 0.
void copy_lane(Lanes& lanes, int first) {
  for (int i = first; i < kLanes; ++i) lanes[i] = lanes[0];
}

void copy_lane(LaneVector& lanes, int first) {
  copy_lane(lanes.x, first);
  copy_lane(lanes.y, first);
  copy_lane(lanes.z, first);
}

}  // namespace

// Built twice, for the baseline x86-64 and for machines with AVX (four lanes
// per instruction), picked when the library loads. The vector forms of +, −,
// ×, ÷ and √ round exactly as the scalar ones and -ffp-contract=off keeps
// products and sums apart, so both builds give the same bits.
#if defined(__x86_64__) && !defined(VOSSIC_NO_TARGET_CLONES)
#define VOSSIC_STAR_CLONES __attribute__((target_clones("avx", "default")))
#else
#define VOSSIC_STAR_CLONES
#endif

// What does not move with the point, for every lane at once from the placed
// corners: each lane takes the scalar operations of the per-element form.
template <int Slot>
[[gnu::always_inline]] inline void PointStar::complete_value_blocks() {
  for (ValueBlock& block : value_blocks_[Slot].in_use_mutable()) {
    // The fixed corners f0 f1 f2 are the element's other corners in order,
    // so its fixed edges in kEdgeCorners order are f0 f1, f0 f2 and f1 f2.
    const LaneVector* f = block.fixed;
    const LaneVector e01 = f[1] - f[0];
    const LaneVector e02 = f[2] - f[0];
    const LaneVector e12 = f[2] - f[1];
    block.fixed_edges[0] = dot(e01, e01);
    block.fixed_edges[1] = dot(e02, e02);
    block.fixed_edges[2] = dot(e12, e12);
    // The triple product (c1 − c0) · ((c2 − c0) × (c3 − c0)) keeps what does
    // not hold the point.
    if constexpr (Slot == 1) {
      block.first = cross(e01, e02);
    } else if constexpr (Slot == 2 || Slot == 3) {
      block.first = e01;
      block.second = e02;
    }
  }
}

[[gnu::always_inline]] inline void PointStar::complete_gradient_blocks() {
  for (GradientBlock& block : gradient_blocks_.in_use_mutable()) {
    const LaneVector* p = block.corner;
    block.first = p[1] - p[0];
    block.second = p[2] - p[0];
    const LaneVector normal = cross(block.first, block.second);
    block.volume_gradient = {normal.x * kExactVolumeFactor, normal.y * kExactVolumeFactor,
                             normal.z * kExactVolumeFactor};
    // The summed squared lengths start 0 + e01 + e02, which is e01 + e02.
    const LaneVector e12 = p[2] - p[1];
    block.leading_edges = dot(block.first, block.first) + dot(block.second, block.second);
    block.middle_edge = dot(e12, e12);
  }
}

void PointStar::copy_first_lane(ValueBlock& block, int first) {
  for (LaneVector& corner : block.fixed) copy_lane(corner, first);
  for (int i = first; i < kLanes; ++i) block.element[i] = -1;
}

void PointStar::copy_first_lane(GradientBlock& block, int first) {
  for (LaneVector& corner : block.corner) copy_lane(corner, first);
  for (int i = first; i < kLanes; ++i) block.element[i] = -1;
}

VOSSIC_STAR_CLONES void PointStar::assign(const Mesh& mesh, std::span<const ElementIndex> elements, PointIndex point,
                                          bool bounded) {
  // Room for every element in each slot's blocks and in the gradient's, so
  // an element's block and lane follow from a count without a branch.
  const std::size_t most_blocks = (elements.size() + kLanes - 1) / kLanes;
  for (auto& blocks : value_blocks_) blocks.make_room(most_blocks);
  gradient_blocks_.make_room(most_blocks);
  bounded_ = bounded;
  last_value_ = LastValue::None;
  others_.clear();
  slots_.resize(elements.size());
  // Per slot, the elements placed so far.
  std::array<std::size_t, 4> value_count{0, 0, 0, 0};
  std::size_t gradient_count = 0;
  // Plain pointers: the byte stores into slots_ may alias any vector's
  // bookkeeping, which would be read again for every element.
  const VolumeElement* const records = mesh.volume_elements().data();
  const MeshPoint* const points = mesh.points().data();
  // The point numbers within range, one to the number of points: as a
  // 32-bit bound, which numbers past it cannot pass either.
  const auto limit = static_cast<std::uint32_t>(
      std::min<std::size_t>(mesh.points().size(), std::numeric_limits<std::uint32_t>::max()));
  std::int8_t* const slots = slots_.data();
  GradientBlock* const gradient_storage = gradient_blocks_.storage.data();
  ValueBlock* const value_storage[4] = {value_blocks_[0].storage.data(), value_blocks_[1].storage.data(),
                                        value_blocks_[2].storage.data(), value_blocks_[3].storage.data()};
  for (std::size_t n = 0; n < elements.size(); ++n) {
    const std::array<PointIndex, 4>& k = records[elements[n]].corners;
    CornerLanes c;
    std::memcpy(&c, k.data(), sizeof c);
    // A number out of range is an internal fault (0 wraps to the largest).
    if (lane_bits(c - 1u < limit) != 0xfu) [[unlikely]] {
      for (const PointIndex corner : k) mesh.point(corner);
    }
    const unsigned moving = lane_bits(c == point);
    const auto index = static_cast<std::int32_t>(n);
    // Not exactly one slot (the build has no popcount instruction).
    if (moving == 0 || (moving & (moving - 1)) != 0) [[unlikely]] {
      others_.push_back({{points[k[0] - 1].position, points[k[1] - 1].position, points[k[2] - 1].position,
                          points[k[3] - 1].position},
                         moving,
                         index});
      slots[n] = -1;
      continue;
    }
    const int slot = std::countr_zero(moving);
    slots[n] = static_cast<std::int8_t>(slot);
    // The corners that do not move, each read once, turned so the point is
    // last; the value block takes the same three in corner order. Read as
    // scalars: the compilers pass a copied Vector3 through the stack.
    const int* order = kLastOrder[slot];
    double x[3];
    double y[3];
    double z[3];
    for (int j = 0; j < 3; ++j) {
      const Vector3& p = points[k[order[j]] - 1].position;
      x[j] = p.x;
      y[j] = p.y;
      z[j] = p.z;
    }

    GradientBlock& gradient = gradient_storage[gradient_count / kLanes];
    const int gradient_lane = static_cast<int>(gradient_count % kLanes);
    gradient.element[gradient_lane] = index;
    for (int j = 0; j < 3; ++j) set_lane(gradient.corner[j], gradient_lane, x[j], y[j], z[j]);
    ++gradient_count;

    const std::size_t placed = value_count[slot]++;
    ValueBlock& value = value_storage[slot][placed / kLanes];
    const int lane = static_cast<int>(placed % kLanes);
    value.element[lane] = index;
    // By table: a branch on the slot, which changes from element to element
    // with no pattern, would mostly be mispredicted.
    const int* fixed = kFixedOfTurned[slot].data();
    for (int j = 0; j < 3; ++j) set_lane(value.fixed[fixed[j]], lane, x[j], y[j], z[j]);
  }
  // A block's unused lanes take the corners of its first: the same inputs
  // give the same bits, and nothing reads them.
  for (int slot = 0; slot < 4; ++slot) {
    value_blocks_[slot].used = (value_count[slot] + kLanes - 1) / kLanes;
    if (value_count[slot] % kLanes != 0) {
      copy_first_lane(value_blocks_[slot].last(), static_cast<int>(value_count[slot] % kLanes));
    }
  }
  gradient_blocks_.used = (gradient_count + kLanes - 1) / kLanes;
  if (gradient_count % kLanes != 0) copy_first_lane(gradient_blocks_.last(), static_cast<int>(gradient_count % kLanes));
  complete_value_blocks<0>();
  complete_value_blocks<1>();
  complete_value_blocks<2>();
  complete_value_blocks<3>();
  complete_gradient_blocks();
  values_.resize(elements.size());
  gradients_.resize(elements.size());
}

template <int Slot>
[[gnu::always_inline]] inline PointStar::BlockTerms PointStar::terms_of(const ValueBlock& block, const LaneVector& m) {
  const LaneVector* c = block.fixed;
  BlockTerms t;
  if constexpr (Slot == 0) {
    // Fixed corners c1, c2, c3; every difference from c0 moves.
    const LaneVector a = c[0] - m;
    const LaneVector b = c[1] - m;
    const LaneVector d = c[2] - m;
    t.edge[0] = dot(a, a);
    t.edge[1] = dot(b, b);
    t.edge[2] = dot(d, d);
    t.edge[3] = block.fixed_edges[0];
    t.edge[4] = block.fixed_edges[1];
    t.edge[5] = block.fixed_edges[2];
    t.triple = dot(a, cross(b, d));
  } else if constexpr (Slot == 1) {
    // Fixed c0, c2, c3.
    const LaneVector a = m - c[0];
    const LaneVector b = c[1] - m;
    const LaneVector d = c[2] - m;
    t.edge[0] = dot(a, a);
    t.edge[1] = block.fixed_edges[0];
    t.edge[2] = block.fixed_edges[1];
    t.edge[3] = dot(b, b);
    t.edge[4] = dot(d, d);
    t.edge[5] = block.fixed_edges[2];
    t.triple = dot(a, block.first);
  } else if constexpr (Slot == 2) {
    // Fixed c0, c1, c3.
    const LaneVector b = m - c[0];
    const LaneVector a = m - c[1];
    const LaneVector d = c[2] - m;
    t.edge[0] = block.fixed_edges[0];
    t.edge[1] = dot(b, b);
    t.edge[2] = block.fixed_edges[1];
    t.edge[3] = dot(a, a);
    t.edge[4] = block.fixed_edges[2];
    t.edge[5] = dot(d, d);
    t.triple = dot(block.first, cross(b, block.second));
  } else {
    // Fixed c0, c1, c2.
    const LaneVector d = m - c[0];
    const LaneVector a = m - c[1];
    const LaneVector b = m - c[2];
    t.edge[0] = block.fixed_edges[0];
    t.edge[1] = block.fixed_edges[1];
    t.edge[2] = dot(d, d);
    t.edge[3] = block.fixed_edges[2];
    t.edge[4] = dot(a, a);
    t.edge[5] = dot(b, b);
    t.triple = dot(block.first, cross(block.second, d));
  }
  return t;
}

template <int Slot>
[[gnu::always_inline]] inline bool PointStar::block_inverted(const ValueBlock& block, const LaneVector& m) {
  // Only the triple product: the edges are dropped unread.
  const LaneMask inverted = terms_of<Slot>(block, m).triple * kVolumeFactor <= 0.0;
  return (inverted[0] | inverted[1] | inverted[2] | inverted[3]) != 0;
}

[[gnu::always_inline]] inline bool PointStar::hinted_block_inverted(const LaneVector& m) const {
  const ValueBlock& block = value_blocks_[static_cast<std::size_t>(hint_slot_ & 3)].storage[hint_block_];
  switch (hint_slot_) {
    case 0: return block_inverted<0>(block, m);
    case 1: return block_inverted<1>(block, m);
    case 2: return block_inverted<2>(block, m);
    default: return block_inverted<3>(block, m);
  }
}

template <int Slot>
[[gnu::always_inline]] inline bool PointStar::find_inverted(const LaneVector& m) const {
  const std::span<const ValueBlock> blocks = value_blocks_[Slot].in_use();
  for (std::size_t j = 0; j < blocks.size(); ++j) {
    if (block_inverted<Slot>(blocks[j], m)) {
      hint_slot_ = Slot;
      hint_block_ = j;
      return true;
    }
  }
  return false;
}

template <int Slot, bool StopAtFlat>
[[gnu::always_inline]] inline bool PointStar::values_of(std::span<const ValueBlock> blocks, const LaneVector& m) const {
  // Lanes whose volume is not positive: such an element is flat whatever its
  // edges, so the star's sum is at least the flat badness.
  LaneMask inverted{};
  for (const ValueBlock& block : blocks) {
    const auto [edge, triple] = terms_of<Slot>(block, m);
    Lanes l = edge[0];
    for (int i = 1; i < 6; ++i) l += edge[i];
    const Lanes v = triple * kVolumeFactor;
    if constexpr (StopAtFlat) inverted |= v <= 0.0;
    if (block.element[2] < 0) {
      // At most two lanes hold elements (a slot's last block): half the
      // square roots and divisions, which bound the evaluation.
      const LanePair l2{l[0], l[1]};
      const LanePair v2{v[0], v[1]};
      const LanePair e2 = pair_sqrt(l2) * l2;
      const LanePair f2 = kShapeFactor * e2 / v2;
      const LanePair badness = v2 <= kFlatVolumeRatio * e2 ? LanePair{} + badness::kFlatBadness : f2 * f2;
      values_[block.element[0]] = badness[0];
      if (block.element[1] >= 0) values_[block.element[1]] = badness[1];
      continue;
    }
    const Lanes e = lane_sqrt(l) * l;
    const Lanes f = kShapeFactor * e / v;
    const Lanes badness = select(v <= kFlatVolumeRatio * e, splat(badness::kFlatBadness), f * f);
    values_[block.element[0]] = badness[0];
    for (int i = 1; i < kLanes; ++i) {
      if (block.element[i] >= 0) values_[block.element[i]] = badness[i];
    }
  }
  if constexpr (StopAtFlat) {
    // Told once per slot: a branch per block cost more than it saved.
    return (inverted[0] | inverted[1] | inverted[2] | inverted[3]) != 0;
  }
  return false;
}

[[gnu::always_inline]] inline double PointStar::sum_of_values(const Vector3& moved) const {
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

VOSSIC_STAR_CLONES double PointStar::value(const Vector3& moved) const {
  const LaneVector m = broadcast(moved);
  values_of<0, false>(value_blocks_[0].in_use(), m);
  values_of<1, false>(value_blocks_[1].in_use(), m);
  values_of<2, false>(value_blocks_[2].in_use(), m);
  values_of<3, false>(value_blocks_[3].in_use(), m);
  return sum_of_values(moved);
}

VOSSIC_STAR_CLONES double PointStar::value_or_flat(const Vector3& moved) const {
  // Elements that hold the point twice, and coordinates so large that a
  // badness could come out NaN, take the full sum.
  if (!others_.empty() || !bounded_ || !within_coordinate_bound(moved)) return value(moved);
  const LaneVector m = broadcast(moved);
  // The star is flat as soon as any element is inverted, whichever shows it
  // and in whatever order: the volumes first where a flat star is likely.
  const LastValue last = last_value_;
  last_value_ = LastValue::Flat;
  if (last == LastValue::None) {
    if (find_inverted<0>(m) || find_inverted<1>(m) || find_inverted<2>(m) || find_inverted<3>(m)) {
      return badness::kFlatBadness;
    }
    last_value_ = LastValue::NotFlat;
    return value(moved);
  }
  if (last == LastValue::Flat && hinted_block_inverted(m)) return badness::kFlatBadness;
  // The slot that shows an inverted element holds the next hint.
  if ((values_of<0, true>(value_blocks_[0].in_use(), m) && find_inverted<0>(m)) ||
      (values_of<1, true>(value_blocks_[1].in_use(), m) && find_inverted<1>(m)) ||
      (values_of<2, true>(value_blocks_[2].in_use(), m) && find_inverted<2>(m)) ||
      (values_of<3, true>(value_blocks_[3].in_use(), m) && find_inverted<3>(m))) {
    return badness::kFlatBadness;
  }
  last_value_ = LastValue::NotFlat;
  return sum_of_values(moved);
}

template <bool Bounded, typename Take>
[[gnu::always_inline]] inline void PointStar::gradients_of(const Vector3& moved, Take&& take) const {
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
    const Lanes zero{};
    // The badness sums its edge derivatives 2 (q − pᵢ) from zero.
    LaneVector grad_l;
    if constexpr (Bounded) {
      // Doubling commutes with the rounding of a sum of two doubles, and
      // within the coordinate bound no doubling overflows, so 2 ((d0 + d1) +
      // d2) has the bits of 0 + 2 d0 + 2 d1 + 2 d2 up to the sign of a zero;
      // a gradient sum starts from +0 and never keeps that sign.
      grad_l = {(d0.x + d1.x + d2.x) * 2.0, (d0.y + d1.y + d2.y) * 2.0, (d0.z + d1.z + d2.z) * 2.0};
    } else {
      grad_l = {zero + d0.x * 2.0 + d1.x * 2.0 + d2.x * 2.0, zero + d0.y * 2.0 + d1.y * 2.0 + d2.y * 2.0,
                zero + d0.z * 2.0 + d1.z * 2.0 + d2.z * 2.0};
    }
    const Lanes twice_f = 2.0 * f;
    const LaneMask flat = v <= kFlatVolumeRatio * e;
    const LaneVector g{select(flat, zero, (grad_l.x * along_l - block.volume_gradient.x * along_v) * twice_f),
                       select(flat, zero, (grad_l.y * along_l - block.volume_gradient.y * along_v) * twice_f),
                       select(flat, zero, (grad_l.z * along_l - block.volume_gradient.z * along_v) * twice_f)};
    take(block, g);
  }
}

VOSSIC_STAR_CLONES Vector3 PointStar::gradient(const Vector3& moved) const {
  Vector3 sum;
  // The blocks hold the star's elements in order, so the sum runs as the
  // blocks come, without a round trip through memory per element.
  const auto add = [&](const GradientBlock& block, const LaneVector& g) {
    sum += lane_of(g, 0);
    for (int i = 1; i < kLanes; ++i) {
      if (block.element[i] >= 0) sum += lane_of(g, i);
    }
  };
  if (others_.empty() && bounded_ && within_coordinate_bound(moved)) {
    gradients_of<true>(moved, add);
    return sum;
  }
  if (others_.empty()) {
    gradients_of<false>(moved, add);
    return sum;
  }
  gradients_of<false>(moved, [&](const GradientBlock& block, const LaneVector& g) {
    for (int i = 0; i < kLanes; ++i) {
      if (block.element[i] >= 0) gradients_[block.element[i]] = lane_of(g, i);
    }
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
