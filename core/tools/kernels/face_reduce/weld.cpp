#include "core/tools/kernels/face_reduce/weld.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/geometry/axis_aligned_bounding_box.hpp"


namespace vossic::tools::face_reduce::weld {

namespace {

// The tolerance relative to the size of the point cloud: merges points made
// independently by different cuts at one place, nothing a user could model.
constexpr double kToleranceDivisor = 1000000.0;

using CellKey = std::array<std::int64_t, 3>;

struct CellKeyHash {
  std::size_t operator()(const CellKey& key) const noexcept {
    std::size_t h = 0;
    for (std::int64_t k : key) h = h * 0x9E37'79B9'7F4A'7C15ull + std::hash<std::int64_t>{}(k);
    return h;
  }
};

// floor(value) as a signed 64-bit integer, clamped to its range; NaN is 0.
std::int64_t saturating_floor(double value) {
  if (std::isnan(value)) return 0;
  const double floored = std::floor(value);
  constexpr double kUpper = 9223372036854775808.0;  // 2^63, the first value beyond the range
  if (floored >= kUpper) return std::numeric_limits<std::int64_t>::max();
  if (floored < -kUpper) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(floored);
}

// A neighbouring cell coordinate; wraps instead of overflowing at the
// saturated ends, where no real point can be anyway.
std::int64_t offset(std::int64_t coordinate, std::int64_t delta) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(coordinate) + static_cast<std::uint64_t>(delta));
}

}  // namespace

Welded weld(std::span<const Vector3> positions) {
  Welded result;
  if (positions.empty()) return result;

  const auto box = AxisAlignedBoundingBox::of_points(positions);
  const Vector3& low = box.minimum;
  const Vector3 extent = box.maximum - box.minimum;
  const double tolerance =
      std::sqrt(extent.x * extent.x + extent.y * extent.y + extent.z * extent.z) / kToleranceDivisor;

  // Lookups only: the smallest passing index wins, so the visiting order of
  // cells and lists never reaches the result.
  std::unordered_map<CellKey, std::vector<std::uint32_t>, CellKeyHash> cells;
  result.vertex_map.reserve(positions.size());
  for (const Vector3& p : positions) {
    CellKey cell{0, 0, 0};
    if (tolerance > 0.0) {
      cell = {saturating_floor((p.x - low.x) / tolerance), saturating_floor((p.y - low.y) / tolerance),
              saturating_floor((p.z - low.z) / tolerance)};
    }
    std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
    bool found = false;
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
          const auto it = cells.find({offset(cell[0], dx), offset(cell[1], dy), offset(cell[2], dz)});
          if (it == cells.end()) continue;
          for (std::uint32_t candidate : it->second) {
            if ((result.positions[candidate] - p).length() <= tolerance && (!found || candidate < best)) {
              best = candidate;
              found = true;
            }
          }
        }
      }
    }
    if (!found) {
      best = static_cast<std::uint32_t>(result.positions.size());
      result.positions.push_back(p);
      cells[cell].push_back(best);
    }
    result.vertex_map.push_back(best);
  }
  return result;
}

}  // namespace vossic::tools::face_reduce::weld
