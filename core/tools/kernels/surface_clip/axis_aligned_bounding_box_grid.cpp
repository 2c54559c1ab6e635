/*
 * Files keys into a uniform grid by their boxes and finds the keys near a point or a box.
 * Insertion and lookup place coordinates by the same clamped rule, so a point inside an inserted
 * box falls in a cell that lists its key. The answers are candidates: sharing a cell does not
 * prove that two boxes meet.
 */
#include "core/tools/kernels/surface_clip/axis_aligned_bounding_box_grid.hpp"

#include <algorithm>
#include <cmath>

namespace vossic::tools::surface_clip {

std::optional<AxisAlignedBoundingBox> box_of(std::span<const Vector3> points) {
  if (points.empty()) return std::nullopt;
  AxisAlignedBoundingBox box{points[0], points[0]};
  for (const Vector3& p : points.subspan(1)) {
    for (int axis = 0; axis < 3; ++axis) {
      // fmin and fmax return the number when one argument is NaN.
      box.minimum[axis] = std::fmin(box.minimum[axis], p[axis]);
      box.maximum[axis] = std::fmax(box.maximum[axis], p[axis]);
    }
  }
  return box;
}

AxisAlignedBoundingBoxGrid::AxisAlignedBoundingBoxGrid(const AxisAlignedBoundingBox& box, Cell counts)
    : box_(box), counts_(counts) {
  // At least one cell per axis keeps the count minus 1 from wrapping and gives each lookup a cell
  // to land in.
  for (auto& count : counts_) count = std::max<std::uint32_t>(count, 1);
  cells_.resize(std::size_t{counts_[0]} * counts_[1] * counts_[2]);
}

// On an axis from 0 to 10 with 5 cells, 3 gives floor(5 * 0.3) = 1, while 10 itself gives 5 and is
// clamped to 4.
std::uint32_t AxisAlignedBoundingBoxGrid::axis_cell(int axis, double x) const {
  const double lo = box_.minimum[axis];
  const double hi = box_.maximum[axis];
  const double extent = hi - lo;
  if (!(extent > 0)) return 0;  // flat or NaN extent
  const double n = static_cast<double>(counts_[axis]);
  const double k = std::floor(n * ((x - lo) / extent));
  // Both limits are tested on the double, because casting NaN or an out-of-range value to an
  // integer is undefined.
  if (!(k >= 0)) return 0;  // below the box, or NaN
  if (k > n - 1) return counts_[axis] - 1;
  return static_cast<std::uint32_t>(k);
}

std::size_t AxisAlignedBoundingBoxGrid::cell_index(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
  // x runs fastest: with counts 4, 3, 2 the cell (1, 2, 1) is 1 + 4 * (2 + 3 * 1) = 21.
  return x + std::size_t{counts_[0]} * (y + std::size_t{counts_[1]} * z);
}

AxisAlignedBoundingBoxGrid::Cell AxisAlignedBoundingBoxGrid::cell_of(const Vector3& point) const {
  return {axis_cell(0, point.x), axis_cell(1, point.y), axis_cell(2, point.z)};
}

std::span<const std::uint32_t> AxisAlignedBoundingBoxGrid::keys_at(const Vector3& point) const {
  const Cell c = cell_of(point);
  // The span views the cell's own list, so a later insert can invalidate it.
  return cells_[cell_index(c[0], c[1], c[2])];
}

void AxisAlignedBoundingBoxGrid::insert(std::uint32_t key, const AxisAlignedBoundingBox& box) {
  const Cell lo = cell_of(box.minimum);
  const Cell hi = cell_of(box.maximum);
  for (std::uint32_t z = lo[2]; z <= hi[2]; ++z) {
    for (std::uint32_t y = lo[1]; y <= hi[1]; ++y) {
      for (std::uint32_t x = lo[0]; x <= hi[0]; ++x) cells_[cell_index(x, y, z)].push_back(key);
    }
  }
}

void AxisAlignedBoundingBoxGrid::keys_overlapping(const AxisAlignedBoundingBox& box,
                                                  std::vector<std::uint32_t>& keys) const {
  keys.clear();
  const Cell lo = cell_of(box.minimum);
  const Cell hi = cell_of(box.maximum);
  for (std::uint32_t z = lo[2]; z <= hi[2]; ++z) {
    for (std::uint32_t y = lo[1]; y <= hi[1]; ++y) {
      for (std::uint32_t x = lo[0]; x <= hi[0]; ++x) {
        const auto& cell = cells_[cell_index(x, y, z)];
        keys.insert(keys.end(), cell.begin(), cell.end());
      }
    }
  }
  // A key spanning several visited cells was collected once per cell; unique drops only adjacent
  // repeats, so the sort must come first.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

}  // namespace vossic::tools::surface_clip
