/*
 * Files indices in grid cells by the boxes they cover and hands back those near a box or point.
 * Insertion, removal and lookup turn positions into cells through the same conversion, so removing
 * with the inserted box revisits the very cells that were filled. slot_ leads from a cell to its
 * list in lists_, and emptied lists wait in free_lists_. entries_ and held_ let a query stop
 * early, while met_ and queries_ filter repeats and change even in const lookups.
 */
#include "core/tools/autocage/uniform_grid.hpp"

#include <algorithm>
#include <cmath>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::autocage {

AxisAlignedBoundingBox box_of(std::span<const Vector3> points) {
  error::ensure(!points.empty(), "the box of no points is undefined");
  AxisAlignedBoundingBox box{points[0], points[0]};
  for (std::size_t i = 1; i < points.size(); ++i) {
    for (int a = 0; a < 3; ++a) {
      if (points[i][a] < box.minimum[a]) {
        box.minimum[a] = points[i][a];
      } else if (points[i][a] > box.maximum[a]) {
        box.maximum[a] = points[i][a];
      }
    }
  }
  return box;
}

namespace {

// A thin axis keeps cells at least this many times thinner than those of the
// longest axis, no finer: boxes of ordinary shapes keep n cells on every axis.
constexpr double kThinCellRatio = 8.0;
// Entries a cell's list has room for when it is first made.
constexpr std::size_t kFirstListRoom = 4;

std::size_t cells_on_axis(double extent, double longest, std::size_t n) {
  // With n = 64, an axis of extent 1 beside a longest of 32 wants 8 · 64 / 32 = 16 cells of size
  // 1/16, an eighth of the longest axis's 1/2. From an eighth of the longest extent upwards, an
  // axis gets the full n.
  const double wanted = std::ceil(kThinCellRatio * static_cast<double>(n) * (extent / longest));
  if (!(wanted < static_cast<double>(n))) return n;  // NaN (a point or a non-finite box) keeps n
  return wanted >= 1.0 ? static_cast<std::size_t>(wanted) : 1;
}

}  // namespace

UniformGrid::UniformGrid(const AxisAlignedBoundingBox& box, std::size_t n) : origin_(box.minimum), n_(n) {
  error::ensure(n >= 1, "a uniform grid needs at least one cell per axis");
  const Vector3 d = box.maximum - box.minimum;
  const double longest = std::max({d.x, d.y, d.z});
  for (int a = 0; a < 3; ++a) {
    counts_[a] = cells_on_axis(d[a], longest, n);
    // A flat axis gets size 0; coordinate then divides by zero, and the infinite or NaN result
    // falls back to cell 0.
    cell_size_[a] = d[a] / static_cast<double>(counts_[a]);
  }
  slot_.assign(counts_[0] * counts_[1] * counts_[2], kNoList);
}

std::size_t UniformGrid::coordinate(double value, int axis) const {
  // A conversion that fails (NaN, beyond the 32-bit range) or a negative
  // value gives the first cell; beyond the box, the last.
  const double t = std::trunc((value - origin_[axis]) / cell_size_[axis]);
  if (!(t >= 0.0) || t > 2147483647.0) return 0;
  return std::min(static_cast<std::size_t>(t), counts_[axis] - 1);
}

bool UniformGrid::addresses(const Vector3& point) const {
  for (int a = 0; a < 3; ++a) {
    // Whatever the value, a flat axis resolves to cell 0, so there is no conversion to check.
    if (cell_size_[a] == 0.0) continue;
    const double t = std::trunc((point[a] - origin_[a]) / cell_size_[a]);
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false;
  }
  return true;
}

CellBlock UniformGrid::cells_overlapping(const AxisAlignedBoundingBox& box) const {
  CellBlock block{};
  for (int a = 0; a < 3; ++a) {
    block.first[a] = coordinate(box.minimum[a], a);
    block.last[a] = coordinate(box.maximum[a], a);
  }
  return block;
}

// The reference lasts only until lists_ next grows, so insert uses it at once and asks again for
// the next cell.
std::vector<std::size_t>& UniformGrid::list_for_insert(std::size_t cell) {
  if (slot_[cell] == kNoList) {
    if (free_lists_.empty()) {
      error::ensure(lists_.size() < kNoList, "uniform grid list count overflow");
      slot_[cell] = static_cast<std::uint32_t>(lists_.size());
      // A cell met at all is usually met by several boxes: its list starts
      // with room for a few, sparing the first regrowths.
      lists_.emplace_back().reserve(kFirstListRoom);
    } else {
      slot_[cell] = free_lists_.back();
      free_lists_.pop_back();
    }
  }
  return lists_[slot_[cell]];
}

void UniformGrid::insert(std::size_t index, const AxisAlignedBoundingBox& box) {
  const CellBlock b = cells_overlapping(box);
  if (index >= met_.size()) {
    // Both arrays grow together and at least double: index 5 with size 4 gives max(6, 8) = 8. A
    // mark of 0 means not yet met, as query numbers start at 1.
    met_.resize(std::max(index + 1, 2 * met_.size()), 0);
    entries_.resize(met_.size(), 0);
  }
  const std::size_t before = entries_[index];
  for (std::size_t i = b.first[0]; i <= b.last[0]; ++i) {
    for (std::size_t j = b.first[1]; j <= b.last[1]; ++j) {
      for (std::size_t k = b.first[2]; k <= b.last[2]; ++k) {
        list_for_insert(cell_number(i, j, k)).push_back(index);
        ++entries_[index];
      }
    }
  }
  // held_ counts distinct indices, so inserting one that already has entries leaves it alone.
  if (before == 0 && entries_[index] > 0) ++held_;
}

void UniformGrid::remove(std::size_t index, const AxisAlignedBoundingBox& box) {
  const CellBlock b = cells_overlapping(box);
  for (std::size_t i = b.first[0]; i <= b.last[0]; ++i) {
    for (std::size_t j = b.first[1]; j <= b.last[1]; ++j) {
      for (std::size_t k = b.first[2]; k <= b.last[2]; ++k) {
        const std::size_t c = cell_number(i, j, k);
        if (slot_[c] == kNoList) continue;
        std::vector<std::size_t>& list = lists_[slot_[c]];
        for (std::size_t p = list.size(); p-- > 0;) {
          if (list[p] != index) continue;
          list[p] = list.back();
          list.pop_back();
          // The index stops being held when its last entry in the grid goes, not when one cell
          // loses it.
          if (--entries_[index] == 0) --held_;
          break;
        }
        // An occupied slot must lead to a non-empty list: visit_near passes over empty cells by
        // testing for kNoList alone.
        if (list.empty()) {
          free_lists_.push_back(slot_[c]);
          slot_[c] = kNoList;
        }
      }
    }
  }
}

// The span looks into the live list, so an insert or remove may invalidate it.
std::span<const std::size_t> UniformGrid::cell(std::size_t i, std::size_t j, std::size_t k) const {
  const std::uint32_t s = slot_[cell_number(i, j, k)];
  if (s == kNoList) return {};
  return lists_[s];
}

std::span<const std::size_t> UniformGrid::entries_at(const Vector3& point) const {
  return cell(coordinate(point.x, 0), coordinate(point.y, 1), coordinate(point.z, 2));
}

CellBlock UniformGrid::query_block(const AxisAlignedBoundingBox& box) const {
  const Vector3 half = (box.maximum - box.minimum) * 0.5;
  const Vector3 centre = box.minimum + half;
  // A side [0, 10] has half 5 and centre 5, so it becomes [−0.5, 10.5]; a side of zero length is
  // not widened.
  return cells_overlapping({centre - half * 1.1, centre + half * 1.1});
}

std::vector<std::size_t> UniformGrid::query(const AxisAlignedBoundingBox& box) const {
  const CellBlock b = query_block(box);
  // A fresh number makes older marks stale without clearing met_. visit_near draws on the same
  // counter and marks, so a query made from inside its callback would overwrite the marks it
  // relies on.
  const std::uint64_t query = ++queries_;
  std::vector<std::size_t> found;
  for (std::size_t i = b.first[0]; i <= b.last[0]; ++i) {
    for (std::size_t j = b.first[1]; j <= b.last[1]; ++j) {
      for (std::size_t k = b.first[2]; k <= b.last[2]; ++k) {
        for (std::size_t index : cell(i, j, k)) {
          if (met_[index] == query) continue;
          met_[index] = query;
          found.push_back(index);
        }
        // Every held index met: the cells left hold nothing new.
        if (found.size() == held_) return found;
      }
    }
  }
  return found;
}

}  // namespace vossic::tools::autocage
