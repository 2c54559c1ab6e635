#pragma once

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/math/vector3.hpp"

namespace vossic::tools::autocage {

// The box of a non-empty list of points (an empty list is an internal
// fault), from the first point on: a later point moves the minimum when below
// it, otherwise the maximum when above it, so NaN coordinates never move a
// bound (a NaN in the first point stays) and a bound equal to a later
// coordinate keeps its own sign of zero. The cage's grids are laid out by
// this rule.
AxisAlignedBoundingBox box_of(std::span<const Vector3> points);

// The box of the segment [p, q]. (A segment with a NaN coordinate measures
// NaN distances, which come within no gap, whatever its box says.)
inline AxisAlignedBoundingBox segment_box(const Vector3& p, const Vector3& q) {
  return {Vector3{std::min(p.x, q.x), std::min(p.y, q.y), std::min(p.z, q.z)},
          Vector3{std::max(p.x, q.x), std::max(p.y, q.y), std::max(p.z, q.z)}};
}

// The exact measures round within about 1e-15 in the normalised units, and
// their tolerances are 1e-12: a box test that skips work only beyond this
// margin never skips a triangle those measures would have found.
inline constexpr double kBoxTestMargin = 1e-9;

// The block of cells a box covers: the cell coordinates of its minimum and
// of its maximum, both ends included.
struct CellBlock {
  std::size_t first[3];
  std::size_t last[3];
};

// The number of cells in a block.
inline std::size_t cells_in(const CellBlock& b) {
  return (b.last[0] - b.first[0] + 1) * (b.last[1] - b.first[1] + 1) * (b.last[2] - b.first[2] + 1);
}

// Up to n cells per axis over a box, each holding indices in insertion order.
// An axis far thinner than the longest gets fewer cells, so its cells are no
// thinner than an eighth of a cell of the longest axis: otherwise a needle or
// a flake would store each triangle in, and scan per query, up to n² cells
// per slab of the longest axis for what a handful of cells holds. Only
// occupied cells own a list, so memory follows the stored entries plus four
// bytes per cell: grids of 128³ cells stay affordable. A query marks the
// indices it meets in the grid's own scratch, so one thread at a time may
// query a grid (the cage tool runs on the calling thread).
class UniformGrid {
 public:
  // box: the gridded box; n ≥ 1 cells on its longest axis, and on every
  // axis at least an eighth of its share of the longest. A zero extent on an
  // axis gives one cell of size 0 there.
  UniformGrid(const AxisAlignedBoundingBox& box, std::size_t n);

  // Appends the index to every cell the box covers (x outermost, z innermost).
  void insert(std::size_t index, const AxisAlignedBoundingBox& box);
  // Removes one occurrence per covered cell, searched from the list's end;
  // the last entry fills the gap. The box must be the one used to insert.
  void remove(std::size_t index, const AxisAlignedBoundingBox& box);
  // The indices stored in the cells of the box enlarged by 10 % about its
  // centre, each once, in the order first met (cells in insert order).
  std::vector<std::size_t> query(const AxisAlignedBoundingBox& box) const;
  // The cells a box covers. Points beyond the grid clamp to its border cells.
  CellBlock cells_overlapping(const AxisAlignedBoundingBox& box) const;
  // The cells a query of the box scans: those of the box enlarged by 10 %
  // about its centre.
  CellBlock query_block(const AxisAlignedBoundingBox& box) const;
  // The stored indices of the one cell that holds a point, in list order.
  std::span<const std::size_t> entries_at(const Vector3& point) const;
  // The stored indices of cell (i, j, k), in list order.
  std::span<const std::size_t> cell(std::size_t i, std::size_t j, std::size_t k) const;

  // Calls visit(index) for every index stored in a cell that may come
  // within reach() of the point (a finite point): the point's own cell
  // first, then the other cells of the block within the first reach, each
  // skipped when its box lies farther than reach() as asked just before it,
  // so that a nearest-first search may narrow its reach as it goes. Border
  // cells reach out to everything beyond the grid that they hold. reach()
  // must never grow from one call to the next. An index
  // stored in several such cells is visited once, where first met: a large
  // triangle filed in many cells near the point is measured once.
  template <typename Reach, typename Visit>
  void visit_near(const Vector3& point, Reach&& reach, Visit&& visit) const;

  // True when the point's cell comes from its coordinates on every axis
  // rather than from the first-cell fallback of a failed conversion (NaN,
  // or beyond the 32-bit range); a flat axis, one cell deep, always does.
  // Boxes between two such points cover every cell their points fall in.
  bool addresses(const Vector3& point) const;

  const Vector3& origin() const { return origin_; }
  const Vector3& cell_size() const { return cell_size_; }
  // The cells on the longest axis, and on a given axis (0 x, 1 y, 2 z).
  std::size_t cells_per_axis() const { return n_; }
  std::size_t cells_on(int axis) const { return counts_[axis]; }

 private:
  static constexpr std::uint32_t kNoList = UINT32_MAX;

  std::size_t coordinate(double value, int axis) const;
  std::size_t cell_number(std::size_t i, std::size_t j, std::size_t k) const {
    return (i * counts_[1] + j) * counts_[2] + k;
  }
  std::vector<std::size_t>& list_for_insert(std::size_t cell);

  Vector3 origin_;
  Vector3 cell_size_;
  std::size_t n_;
  std::size_t counts_[3];
  std::vector<std::uint32_t> slot_;              // per cell: its list in lists_, or kNoList
  std::vector<std::vector<std::size_t>> lists_;  // the lists of occupied cells
  std::vector<std::uint32_t> free_lists_;        // emptied lists, reused with their capacity
  // Per stored index, the number of the last query that met it: a query
  // skips repeats without a set of its own.
  mutable std::vector<std::uint64_t> met_;
  mutable std::uint64_t queries_ = 0;
  // Per stored index, how many cell entries hold it, and how many indices
  // are held at all: a query that has met them all stops scanning cells,
  // which spares a small input's large boxes most of their cells.
  std::vector<std::size_t> entries_;
  std::size_t held_ = 0;
};

template <typename Reach, typename Visit>
void UniformGrid::visit_near(const Vector3& point, Reach&& reach, Visit&& visit) const {
  std::size_t own[3];
  for (int a = 0; a < 3; ++a) own[a] = coordinate(point[a], a);
  const std::uint64_t visit_number = ++queries_;
  const auto visit_cell = [&](std::size_t i, std::size_t j, std::size_t k) {
    for (std::size_t index : cell(i, j, k)) {
      if (met_[index] == visit_number) continue;
      met_[index] = visit_number;
      visit(index);
    }
  };
  visit_cell(own[0], own[1], own[2]);
  // The squared distance from the point to a cell's box along one axis;
  // a border cell runs on beyond the grid.
  const auto gap_along = [&](std::size_t c, int a) {
    const double low = c == 0 ? -INFINITY : origin_[a] + static_cast<double>(c) * cell_size_[a] - kBoxTestMargin;
    const double high =
        c + 1 == counts_[a] ? INFINITY : origin_[a] + static_cast<double>(c + 1) * cell_size_[a] + kBoxTestMargin;
    const double d = point[a] < low ? low - point[a] : point[a] > high ? point[a] - high : 0.0;
    return d * d;
  };
  const double first_reach = reach();
  const CellBlock b = cells_overlapping({point - Vector3{first_reach, first_reach, first_reach},
                                         point + Vector3{first_reach, first_reach, first_reach}});
  // The reach only narrows, so a slab or row already beyond it holds no
  // cell within it; empty cells are passed over before any measuring.
  const auto beyond = [&](double squared) {
    const double r = reach();
    return squared > r * r;
  };
  for (std::size_t i = b.first[0]; i <= b.last[0]; ++i) {
    const double di = gap_along(i, 0);
    if (beyond(di)) continue;
    for (std::size_t j = b.first[1]; j <= b.last[1]; ++j) {
      const double dj = di + gap_along(j, 1);
      if (beyond(dj)) continue;
      for (std::size_t k = b.first[2]; k <= b.last[2]; ++k) {
        if (slot_[cell_number(i, j, k)] == kNoList) continue;
        if (i == own[0] && j == own[1] && k == own[2]) continue;
        if (beyond(dj + gap_along(k, 2))) continue;
        visit_cell(i, j, k);
      }
    }
  }
}

}  // namespace vossic::tools::autocage
