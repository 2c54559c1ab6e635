#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::tetrahedralize::delaunay::insertion {

// Where the walk to a point starts. Points are visited in steps of a prime
// through the list, so the last cell made overall lies far off; a cell on
// an earlier point close by lies a few cells away. A grid over the points
// to insert remembers per bucket the last point inserted there (0 for
// none).
class PointLocationGrid {
 public:
  PointLocationGrid() = default;
  // About `per_bucket` of the `points` to insert per bucket.
  PointLocationGrid(const Vector3& lower, const Vector3& upper, std::size_t points, double per_bucket) : lower_(lower) {
    const Vector3 extent = upper - lower;
    const double largest = std::max({extent.x, extent.y, extent.z});
    if (!(largest > 0.0) || points == 0) return;
    // Cubic buckets; a flat box counts a thousandth of its largest side.
    const double volume = std::max(extent.x, largest * 1e-3) * std::max(extent.y, largest * 1e-3) *
                          std::max(extent.z, largest * 1e-3);
    scale_ = 1.0 / std::cbrt(volume * per_bucket / static_cast<double>(points));
    const auto buckets = [&](double length) {
      return static_cast<std::uint32_t>(std::clamp(std::ceil(length * scale_), 1.0, kMostPerAxis));
    };
    counts_ = {buckets(extent.x), buckets(extent.y), buckets(extent.z)};
    points_.assign(static_cast<std::size_t>(counts_[0]) * counts_[1] * counts_[2], 0);
  }

  std::uint32_t near(const Vector3& x) const { return points_.empty() ? 0 : points_[bucket(x)]; }
  void remember(const Vector3& x, std::uint32_t point) {
    if (!points_.empty()) points_[bucket(x)] = point;
  }

 private:
  static constexpr double kMostPerAxis = 1024.0;

  std::size_t bucket(const Vector3& x) const {
    const auto index = [&](double offset, std::uint32_t count) {
      const double scaled = offset * scale_;
      // Positions outside the grid (and a NaN) go to its border buckets.
      if (!(scaled > 0.0)) return std::size_t{0};
      return static_cast<std::size_t>(std::min(scaled, static_cast<double>(count - 1)));
    };
    return (index(x.z - lower_.z, counts_[2]) * counts_[1] + index(x.y - lower_.y, counts_[1])) * counts_[0] +
           index(x.x - lower_.x, counts_[0]);
  }

  Vector3 lower_;
  double scale_ = 0.0;
  std::array<std::uint32_t, 3> counts_{1, 1, 1};
  std::vector<std::uint32_t> points_;
};

// A fine grid (about one point per bucket) and a coarse one (about 32) for
// the buckets the fine one has not seen yet, with a cell on each inserted
// point: every new cell is entered for its four corners, so the entry stays
// live as long as the point is a corner of the triangulation.
struct PointLocationStarts {
  PointLocationGrid fine;
  PointLocationGrid coarse;
  // Per point (number − 1), a cell on it; 0 before it is inserted.
  std::vector<std::uint32_t> point_cells;

  PointLocationStarts() = default;
  PointLocationStarts(const Vector3& lower, const Vector3& upper, std::size_t inserted, std::size_t points)
      : fine(lower, upper, inserted, 1.0), coarse(lower, upper, inserted, 8.0), point_cells(points, 0) {}

  void remember(const Vector3& x, std::uint32_t point) {
    fine.remember(x, point);
    coarse.remember(x, point);
  }
  void enter(const std::array<std::uint32_t, 4>& corners, std::uint32_t cell) {
    if (point_cells.empty()) return;
    for (const std::uint32_t corner : corners) point_cells[corner - 1] = cell;
  }
};

}  // namespace vossic::tools::tetrahedralize::delaunay::insertion
