#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::improvement::edge_pairs {

// The six edges of a tetrahedron as corner slots, in the order the split
// and collapse sweeps try them.
inline constexpr std::array<std::array<int, 2>, 6> kEdgeSlots{{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};

// The edge's ends, smaller point number first.
inline std::pair<PointIndex, PointIndex> ordered_edge(const std::array<PointIndex, 4>& corners, int edge) {
  const PointIndex p = corners[kEdgeSlots[edge][0]];
  const PointIndex q = corners[kEdgeSlots[edge][1]];
  return {std::min(p, q), std::max(p, q)};
}

// Written out: the sweeps ask this for every element of a row, and the
// library search over four numbers is a call, not a few compares.
inline bool holds(const std::array<PointIndex, 4>& corners, PointIndex point) {
  return corners[0] == point || corners[1] == point || corners[2] == point || corners[3] == point;
}

using mesh::elements::corner_bits;

// Bit j set when `other` holds corners[j]: all sixteen compares at once,
// for sweeps that test every element of a row against a face. The lanes'
// sign bits make the mask in one instruction (picking and shifting each
// lane took a dozen).
inline unsigned held_corners(const std::array<PointIndex, 4>& corners, const std::array<PointIndex, 4>& other) {
  using Quad = std::uint32_t __attribute__((vector_size(16)));
  using FloatQuad = float __attribute__((vector_size(16)));
  Quad c;
  Quad n;
  std::memcpy(&c, corners.data(), sizeof c);
  std::memcpy(&n, other.data(), sizeof n);
  const auto equal = (c == n) | (c == __builtin_shufflevector(n, n, 1, 2, 3, 0)) |
                     (c == __builtin_shufflevector(n, n, 2, 3, 0, 1)) | (c == __builtin_shufflevector(n, n, 3, 0, 1, 2));
  return static_cast<unsigned>(__builtin_ia32_movmskps(reinterpret_cast<FloatQuad>(equal)));
}

// The corners with every `from` replaced by `to`.
inline std::array<PointIndex, 4> replaced(std::array<PointIndex, 4> corners, PointIndex from, PointIndex to) {
  for (PointIndex& c : corners) {
    if (c == from) c = to;
  }
  return corners;
}

}  // namespace vossic::tools::tetrahedralize::improvement::edge_pairs
