#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/kernel/geometry/axis_aligned_bounding_box_search_tree.hpp"

namespace vossic::tools::tetrahedralize::float_box_grid {

using axis_aligned_bounding_box_search_tree::FloatBox;

// The box rounded to single precision, each coordinate to nearest, as the
// search tree rounds its boxes.
inline FloatBox float_box(const Vector3& minimum, const Vector3& maximum) {
  return {static_cast<float>(minimum.x), static_cast<float>(minimum.y), static_cast<float>(minimum.z),
          static_cast<float>(maximum.x), static_cast<float>(maximum.y), static_cast<float>(maximum.z)};
}

// The search tree's rule: a stored box is found by a query box when they
// overlap or touch in single precision.
inline bool found_by(const FloatBox& stored, const FloatBox& query) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!(stored[axis] <= query[3 + axis] && stored[3 + axis] >= query[axis])) return false;
  }
  return true;
}

// A uniform grid over boxes fixed at the start that finds the stored boxes a
// query box overlaps or touches, by the search tree's own single-precision
// rule, so it finds the same items, though in another order. A set of many
// boxes of about one size asked once each (the cage's triangles, the
// uncovered faces) is found with a few cell reads instead of a descent.
class FloatBoxGrid {
 public:
  // `cell_width`: a cell's side in mean box extents.
  explicit FloatBoxGrid(std::vector<FloatBox> boxes, double cell_width = 2.0) : boxes_(std::move(boxes)) {
    if (boxes_.empty()) return;
    FloatBox all = boxes_.front();
    double extent_sum = 0.0;
    for (const FloatBox& box : boxes_) {
      for (int axis = 0; axis < 3; ++axis) {
        all[axis] = std::min(all[axis], box[axis]);
        all[3 + axis] = std::max(all[3 + axis], box[3 + axis]);
        extent_sum += static_cast<double>(box[3 + axis]) - static_cast<double>(box[axis]);
      }
    }
    // Cells `cell_width` mean boxes wide, at most a few per box.
    const double count = static_cast<double>(boxes_.size());
    double side = cell_width * extent_sum / (3.0 * count);
    std::array<double, 3> extent{};
    for (int axis = 0; axis < 3; ++axis) {
      origin_[axis] = all[axis];
      extent[axis] = static_cast<double>(all[3 + axis]) - origin_[axis];
    }
    const auto cells_for = [&](double s) {
      double total = 1.0;
      for (int axis = 0; axis < 3; ++axis) total *= std::floor(extent[axis] / s) + 1.0;
      return total;
    };
    // Boxes of no size or beyond the finite range share one cell.
    const bool spread = std::isfinite(side) && side > 0.0 && std::isfinite(extent[0] + extent[1] + extent[2]);
    if (spread) {
      while (cells_for(side) > 4.0 * count + 64.0) side *= 1.25;
    }
    for (int axis = 0; axis < 3; ++axis) {
      cells_[axis] = spread ? static_cast<int>(std::floor(extent[axis] / side)) + 1 : 1;
      inverse_side_[axis] = spread ? 1.0 / side : 0.0;
    }
    // File each box in the cells its range covers, by counting.
    const std::size_t cell_count = static_cast<std::size_t>(cells_[0]) * cells_[1] * cells_[2];
    starts_.assign(cell_count + 1, 0);
    lowest_.resize(boxes_.size());
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      const auto [low, high] = range(boxes_[i]);
      lowest_[i] = low;
      if (cells_in(low, high) > kWideCells) {
        wide_.push_back(static_cast<std::uint32_t>(i));
        continue;
      }
      for_cells(low, high, [&](std::size_t cell) { ++starts_[cell + 1]; });
    }
    for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    items_.resize(starts_.back());
    std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
    std::size_t w = 0;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (w < wide_.size() && wide_[w] == i) {
        ++w;
        continue;
      }
      for_cells(lowest_[i], range(boxes_[i]).second,
                [&](std::size_t cell) { items_[next[cell]++] = static_cast<std::uint32_t>(i); });
    }
  }

  // The stored boxes, item k at k.
  const std::vector<FloatBox>& boxes() const { return boxes_; }

  // Calls `visit(item)` once for each stored box the query overlaps or
  // touches, and stops as soon as it returns false.
  template <class Visit>
  void visit_overlapping(const FloatBox& query, Visit&& visit) const {
    if (boxes_.empty()) return;
    const auto [low, high] = range(query);
    // A query wider than the boxes are many reads every box once.
    if (cells_in(low, high) > static_cast<double>(boxes_.size())) {
      for (std::size_t item = 0; item < boxes_.size(); ++item) {
        if (found_by(boxes_[item], query) && !visit(static_cast<std::uint32_t>(item))) return;
      }
      return;
    }
    for (int z = low[2]; z <= high[2]; ++z) {
      for (int y = low[1]; y <= high[1]; ++y) {
        for (int x = low[0]; x <= high[0]; ++x) {
          const std::size_t cell = index({x, y, z});
          // Two ranges share a block of cells: the item is read in the
          // block's first cell only. Along an axis where this cell is the
          // query's first, it is the block's first too; along the others it
          // is the block's first only where it is the item's first.
          const bool past_x = x != low[0];
          const bool past_y = y != low[1];
          const bool past_z = z != low[2];
          const bool past = past_x || past_y || past_z;
          for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
            const std::uint32_t item = items_[k];
            if (past) {
              const Cell& lowest = lowest_[item];
              if ((past_x && lowest[0] != x) || (past_y && lowest[1] != y) || (past_z && lowest[2] != z)) continue;
            }
            if (found_by(boxes_[item], query) && !visit(item)) return;
          }
        }
      }
    }
    for (const std::uint32_t item : wide_) {
      if (found_by(boxes_[item], query) && !visit(item)) return;
    }
  }

 private:
  using Cell = std::array<int, 3>;

  // Monotone in the coordinate, so boxes that overlap have ranges that do.
  int cell_along(int axis, float x) const {
    const double at = std::floor((static_cast<double>(x) - origin_[axis]) * inverse_side_[axis]);
    if (!(at > 0.0)) return 0;
    return at >= static_cast<double>(cells_[axis] - 1) ? cells_[axis] - 1 : static_cast<int>(at);
  }

  std::pair<Cell, Cell> range(const FloatBox& box) const {
    Cell low{};
    Cell high{};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = cell_along(axis, box[axis]);
      high[axis] = cell_along(axis, box[3 + axis]);
    }
    return {low, high};
  }

  // A box over more cells than this is read at every query instead of
  // being filed in each of them.
  static constexpr double kWideCells = 64.0;

  static double cells_in(const Cell& low, const Cell& high) {
    double cells = 1.0;
    for (int axis = 0; axis < 3; ++axis) cells *= static_cast<double>(high[axis] - low[axis] + 1);
    return cells;
  }

  std::size_t index(const Cell& at) const {
    return (static_cast<std::size_t>(at[2]) * cells_[1] + at[1]) * cells_[0] + at[0];
  }

  template <class Each>
  void for_cells(const Cell& low, const Cell& high, Each&& each) const {
    for (int z = low[2]; z <= high[2]; ++z) {
      for (int y = low[1]; y <= high[1]; ++y) {
        for (int x = low[0]; x <= high[0]; ++x) each(index({x, y, z}));
      }
    }
  }

  std::vector<FloatBox> boxes_;
  std::array<double, 3> origin_{};
  std::array<double, 3> inverse_side_{};
  Cell cells_{1, 1, 1};
  // Cell k lists items_[starts_[k]] to items_[starts_[k + 1]].
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> items_;
  // Per item, the first cell of its range.
  std::vector<Cell> lowest_;
  // The items over more than kWideCells cells, ascending.
  std::vector<std::uint32_t> wide_;
};

}  // namespace vossic::tools::tetrahedralize::float_box_grid
