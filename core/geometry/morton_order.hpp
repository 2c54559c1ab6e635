#pragma once

#include <cmath>
#include <cstdint>

#include "core/math/vector3.hpp"

namespace vossic::geometry {

// Spreads the low 21 bits of v so that two zero bits follow each one.
constexpr std::uint64_t spread_morton_bits(std::uint64_t v) {
  v &= 0x1fffff;
  v = (v | v << 32) & 0x1f00000000ffffull;
  v = (v | v << 16) & 0x1f0000ff0000ffull;
  v = (v | v << 8) & 0x100f00f00f00f00full;
  v = (v | v << 4) & 0x10c30c30c30c30c3ull;
  v = (v | v << 2) & 0x1249249249249249ull;
  return v;
}

// The Morton (Z-order) key of a position in a box, 21 bits per axis:
// neighbours in space get nearby keys, so walking keys in order walks a mesh
// locally. An axis of zero or infinite span maps every position to cell 0.
struct MortonOrder {
  Vector3 low;
  double scale[3];

  MortonOrder(const Vector3& lo, const Vector3& hi) : low(lo) {
    const double span[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    for (int a = 0; a < 3; ++a) scale[a] = span[a] > 0.0 && std::isfinite(span[a]) ? 2097151.0 / span[a] : 0.0;
  }
  std::uint64_t key(const Vector3& p) const {
    // Written so that a NaN (an infinite span) lands in cell 0.
    const auto cell = [](double t) -> std::uint64_t {
      if (!(t > 0.0)) return 0;
      return t < 2097151.0 ? static_cast<std::uint64_t>(t) : 2097151;
    };
    return spread_morton_bits(cell((p.x - low.x) * scale[0])) | spread_morton_bits(cell((p.y - low.y) * scale[1])) << 1 |
           spread_morton_bits(cell((p.z - low.z) * scale[2])) << 2;
  }
};

}  // namespace vossic::geometry
