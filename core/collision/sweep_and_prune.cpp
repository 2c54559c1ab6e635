#include "core/collision/sweep_and_prune.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "core/math/total_order.hpp"
#include "core/error/internal_fault.hpp"

namespace vossic::collision::sweep_and_prune {

namespace {

// Values in [0, 65534) are cell values; the region's own maximum (65535) is
// already outside, which keeps the max cell of a clamped value at 65533.
constexpr double kCellLimit = 65534.0;
constexpr std::uint32_t kLastEvenCell = 65532;

bool in_range(double v) { return v >= 0.0 && v < kCellLimit; }

// The integer cell of a value, clamped into the region. The conversion is only
// ever applied to an in-range value; infinite and NaN values are handled
// before it, since converting them to an integer is undefined.
std::uint32_t clamped_cell(double v) {
  if (in_range(v)) return static_cast<std::uint32_t>(v);
  if (v > 0.0) return kLastEvenCell;
  return 0;
}

std::uint32_t checked_index(std::size_t i) {
  error::ensure(i <= std::numeric_limits<std::uint32_t>::max(), "box index fits 32 bits");
  return static_cast<std::uint32_t>(i);
}

// The sweep along x runs separately in the bins of a coarse grid over y and
// z: a box enters every bin its y and z cells touch, and a pair is reported
// only in the bin holding the lower corner of the two boxes' overlap (where
// both boxes are). The pairs are the same as one sweep over all boxes finds,
// but each box meets only the open boxes of its own bins, not every box of the
// same x slab: collision surfaces are thin shells, so a slab holds a whole
// ring of triangles of which few are near.
struct BinGrid {
  std::array<std::uint32_t, 2> origin{0, 0};  // lowest y and z cell of any box
  std::array<std::uint32_t, 2> width{1, 1};   // cells per bin along y and z
  std::array<std::uint32_t, 2> count{1, 1};   // bins along y and z

  // Bin coordinate of cell value v along y (axis 0) or z (axis 1).
  std::uint32_t coordinate(int axis, std::uint32_t v) const { return (v - origin[axis]) / width[axis]; }
  std::uint32_t bin(std::uint32_t y, std::uint32_t z) const { return y * count[1] + z; }
};

// Bins about twice as wide as the mean box, at most 64 per axis and not many
// more than the boxes. A box whose min is above its max still spans from the
// lower to the higher of the two.
BinGrid fitted_grid(std::span<const QuantizedAxisAlignedBoundingBox> boxes) {
  std::uint64_t most_bins_per_axis = 1;
  while (most_bins_per_axis < 64 && most_bins_per_axis * most_bins_per_axis < boxes.size()) ++most_bins_per_axis;
  BinGrid grid;
  for (int axis = 0; axis < 2; ++axis) {
    const int k = axis + 1;
    std::uint32_t lowest = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t highest = 0;
    std::uint64_t extents = 0;
    for (const QuantizedAxisAlignedBoundingBox& box : boxes) {
      const std::uint32_t lo = std::min(box.min[k], box.max[k]);
      const std::uint32_t hi = std::max(box.min[k], box.max[k]);
      lowest = std::min(lowest, lo);
      highest = std::max(highest, hi);
      extents += hi - lo + 1;
    }
    const std::uint64_t span = std::uint64_t{highest} - lowest + 1;
    std::uint64_t width = std::max<std::uint64_t>(1, 2 * extents / boxes.size());
    width = std::max(width, (span + most_bins_per_axis - 1) / most_bins_per_axis);
    grid.origin[axis] = lowest;
    grid.width[axis] = static_cast<std::uint32_t>(width);
    grid.count[axis] = static_cast<std::uint32_t>((span + width - 1) / width);
  }
  return grid;
}

// What the sweep keeps of a box while it is open: a copy, so that the scan of
// the open boxes reads one contiguous array instead of reaching into the box
// list at random; and the bin coordinates of its min corner, which decide
// where its pairs are reported.
struct ActiveBox {
  std::array<std::uint32_t, 3> min;
  std::array<std::uint32_t, 3> max;
  std::uint32_t index;
  std::array<std::uint32_t, 2> min_bin;  // bin coordinates of (min y, min z)
};

// Inclusive cell tests on all three axes.
bool cells_overlap(const ActiveBox& a, const ActiveBox& b) {
  for (int k = 0; k < 3; ++k) {
    if (!(a.min[k] <= b.max[k] && b.min[k] <= a.max[k])) return false;
  }
  return true;
}

// The boxes of every bin, each bin's in ascending (min x cell, index) order:
// `start[b]` .. `start[b + 1]` − 1 are bin b's entries in `boxes`.
struct Bins {
  std::vector<std::uint32_t> start;
  std::vector<ActiveBox> boxes;
};

// The box indices in ascending (min x cell, index) order. Quantised cells are
// 16-bit values, so a counting pass over them (stable: indices ascend within
// a cell) gives that order without comparisons; a comparison sort of tens of
// thousands of triangle boxes was most of a large self test's preparation.
// The counting pass clears and sums a table of every cell, which costs more
// than sorting a few thousand boxes: the many small pieces of a shattered
// body each run a self test every substep. Both give the same order.
std::vector<std::uint32_t> in_sweep_order(std::span<const QuantizedAxisAlignedBoundingBox> boxes) {
  constexpr std::uint32_t kCells = 65536;
  constexpr std::size_t kFewestBoxesToCount = 2048;
  std::vector<std::uint32_t> order(boxes.size());
  const bool quantised = std::ranges::all_of(boxes, [](const auto& box) { return box.min[0] < kCells; });
  if (!quantised || boxes.size() < kFewestBoxesToCount) {
    for (std::size_t i = 0; i < boxes.size(); ++i) order[i] = checked_index(i);
    std::ranges::stable_sort(order, {}, [&](std::uint32_t i) { return boxes[i].min[0]; });
    return order;
  }
  std::vector<std::uint32_t> next(std::size_t{kCells} + 1, 0);
  for (const QuantizedAxisAlignedBoundingBox& box : boxes) ++next[box.min[0] + 1];
  for (std::uint32_t cell = 0; cell < kCells; ++cell) next[cell + 1] += next[cell];
  for (std::size_t i = 0; i < boxes.size(); ++i) order[next[boxes[i].min[0]]++] = checked_index(i);
  return order;
}

Bins binned(std::span<const QuantizedAxisAlignedBoundingBox> boxes, const BinGrid& grid) {
  const std::vector<std::uint32_t> order = in_sweep_order(boxes);

  // Visits the bins of one box, lowest y then lowest z first.
  const auto for_each_bin = [&grid](const QuantizedAxisAlignedBoundingBox& box, auto&& visit) {
    const std::uint32_t y0 = grid.coordinate(0, std::min(box.min[1], box.max[1]));
    const std::uint32_t y1 = grid.coordinate(0, std::max(box.min[1], box.max[1]));
    const std::uint32_t z0 = grid.coordinate(1, std::min(box.min[2], box.max[2]));
    const std::uint32_t z1 = grid.coordinate(1, std::max(box.min[2], box.max[2]));
    for (std::uint32_t y = y0; y <= y1; ++y) {
      for (std::uint32_t z = z0; z <= z1; ++z) visit(grid.bin(y, z));
    }
  };
  Bins bins;
  bins.start.assign(std::size_t{grid.count[0]} * grid.count[1] + 1, 0);
  for (const QuantizedAxisAlignedBoundingBox& box : boxes) {
    for_each_bin(box, [&](std::uint32_t bin) { ++bins.start[bin + 1]; });
  }
  for (std::size_t b = 1; b < bins.start.size(); ++b) bins.start[b] += bins.start[b - 1];
  std::vector<std::uint32_t> next(bins.start.begin(), bins.start.end() - 1);
  bins.boxes.resize(bins.start.back());
  // Filled in sweep order, so every bin's run comes out sorted.
  for (const std::uint32_t i : order) {
    const QuantizedAxisAlignedBoundingBox& box = boxes[i];
    const ActiveBox entry{box.min, box.max, i, {grid.coordinate(0, box.min[1]), grid.coordinate(1, box.min[2])}};
    for_each_bin(box, [&](std::uint32_t bin) { bins.boxes[next[bin]++] = entry; });
  }
  return bins;
}

// The sweep of one bin: appends its pairs (smaller index first, in no
// particular order). `active` is a buffer that keeps its capacity.
void sweep_bin(std::span<const ActiveBox> entries, std::array<std::uint32_t, 2> bin, std::vector<ActiveBox>& active,
               std::vector<IndexPair>& pairs) {
  active.clear();
  for (const ActiveBox& box : entries) {
    // One pass drops the boxes that end before this one starts (they end
    // before every later one too) and tests the others against it.
    std::size_t kept = 0;
    for (const ActiveBox& other : active) {
      if (other.max[0] < box.min[0]) continue;
      active[kept++] = other;
      if (!cells_overlap(box, other)) continue;
      const bool reported_here = std::max(box.min_bin[0], other.min_bin[0]) == bin[0] &&
                                 std::max(box.min_bin[1], other.min_bin[1]) == bin[1];
      if (reported_here) pairs.emplace_back(std::min(box.index, other.index), std::max(box.index, other.index));
    }
    active.resize(kept);
    active.push_back(box);
  }
}

// The pairs in ascending (first, second) order. A sweep finds many pairs per
// box, so a counting pass on the first index (dense, below `box_count`)
// followed by a sort of each short run by the second index replaces one
// large comparison sort. No pair occurs twice, so the order is the one a full
// sort gives.
std::vector<IndexPair> in_ascending_order(const std::vector<IndexPair>& pairs, std::size_t box_count) {
  std::vector<std::uint32_t> run_start(box_count + 1, 0);
  for (const IndexPair& pair : pairs) ++run_start[pair.first + 1];
  for (std::size_t i = 0; i < box_count; ++i) run_start[i + 1] += run_start[i];
  std::vector<std::uint32_t> next(run_start.begin(), run_start.end() - 1);
  std::vector<IndexPair> sorted(pairs.size());
  for (const IndexPair& pair : pairs) sorted[next[pair.first]++] = pair;
  for (std::size_t i = 0; i < box_count; ++i) {
    std::sort(sorted.begin() + run_start[i], sorted.begin() + run_start[i + 1]);
  }
  return sorted;
}

bool boxes_overlap(const AxisAlignedBoundingBox& b, const AxisAlignedBoundingBox& c) {
  for (int k = 0; k < 3; ++k) {
    if (!(c.maximum[k] >= b.minimum[k] && b.maximum[k] >= c.minimum[k])) return false;
  }
  return true;
}

}  // namespace

SweepAndPrune SweepAndPrune::of_region(const AxisAlignedBoundingBox& region) {
  const Vector3 size = region.maximum - region.minimum;
  return {region.minimum, {65535.0 / size.x, 65535.0 / size.y, 65535.0 / size.z}};
}

QuantizedAxisAlignedBoundingBox SweepAndPrune::quantize(const AxisAlignedBoundingBox& box) const {
  QuantizedAxisAlignedBoundingBox q;
  for (int k = 0; k < 3; ++k) {
    // An empty axis keeps cells 0 and 1; a NaN bound fails this test and is
    // quantised (to the low border).
    if (box.minimum[k] > box.maximum[k]) continue;
    const double lo = (box.minimum[k] - origin[k]) * scale[k];
    const double hi = (box.maximum[k] - origin[k]) * scale[k];
    q.min[k] = clamped_cell(lo) & ~std::uint32_t{1};
    q.max[k] = clamped_cell(hi) | std::uint32_t{1};
    q.inside = q.inside && in_range(lo) && in_range(hi);
  }
  return q;
}

struct BinnedSweep::Layout {
  BinGrid grid;
  Bins bins;
};

BinnedSweep::BinnedSweep(std::span<const QuantizedAxisAlignedBoundingBox> boxes) {
  if (boxes.empty()) return;
  auto layout = std::make_shared<Layout>();
  layout->grid = fitted_grid(boxes);
  layout->bins = binned(boxes, layout->grid);
  layout_ = std::move(layout);
}

std::size_t BinnedSweep::bin_count() const {
  return layout_ ? std::size_t{layout_->grid.count[0]} * layout_->grid.count[1] : 0;
}

std::size_t BinnedSweep::boxes_in_bin(std::size_t bin) const {
  error::ensure(bin < bin_count(), "a bin of the grid");
  return layout_->bins.start[bin + 1] - layout_->bins.start[bin];
}

void BinnedSweep::pairs_in_bins(std::size_t begin, std::size_t end,
                                const std::function<void(std::span<const IndexPair>)>& take) const {
  end = std::min(end, bin_count());
  std::vector<ActiveBox> active;
  std::vector<IndexPair> pairs;
  for (std::size_t bin = begin; bin < end; ++bin) {
    const auto y = static_cast<std::uint32_t>(bin / layout_->grid.count[1]);
    const auto z = static_cast<std::uint32_t>(bin % layout_->grid.count[1]);
    const Bins& bins = layout_->bins;
    const std::span<const ActiveBox> entries(bins.boxes.data() + bins.start[bin], bins.start[bin + 1] - bins.start[bin]);
    pairs.clear();
    sweep_bin(entries, {y, z}, active, pairs);
    if (!pairs.empty()) take(pairs);
  }
}

void overlapping_pairs_in_batches(std::span<const QuantizedAxisAlignedBoundingBox> boxes,
                                  const std::function<void(std::span<const IndexPair>)>& take) {
  const BinnedSweep sweep(boxes);
  sweep.pairs_in_bins(0, sweep.bin_count(), take);
}

std::vector<IndexPair> overlapping_pairs(std::span<const QuantizedAxisAlignedBoundingBox> boxes) {
  std::vector<IndexPair> pairs;
  overlapping_pairs_in_batches(boxes, [&pairs](std::span<const IndexPair> batch) {
    pairs.insert(pairs.end(), batch.begin(), batch.end());
  });
  return in_ascending_order(pairs, boxes.size());
}

std::vector<IndexPair> overlapping_axis_aligned_bounding_box_pairs(std::span<const AxisAlignedBoundingBox> first,
                                                                   std::span<const AxisAlignedBoundingBox> second) {
  struct Entry {
    int list;
    std::uint32_t index;
    const AxisAlignedBoundingBox* box;
  };
  std::vector<Entry> entries;
  entries.reserve(first.size() + second.size());
  const std::span<const AxisAlignedBoundingBox> lists[2] = {first, second};
  for (int list = 0; list < 2; ++list) {
    for (std::size_t i = 0; i < lists[list].size(); ++i) {
      const AxisAlignedBoundingBox& box = lists[list][i];
      if (box.maximum.x >= box.minimum.x) entries.push_back({list, checked_index(i), &box});
    }
  }
  // Stable: equal min x keeps the first list before the second, then index order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return math::total_order_less(a.box->minimum.x, b.box->minimum.x); });

  std::vector<Entry> active[2];
  std::vector<IndexPair> pairs;
  for (const Entry& entry : entries) {
    const double sweep_x = entry.box->minimum.x;
    for (std::vector<Entry>& list : active) {
      std::erase_if(list, [sweep_x](const Entry& e) { return e.box->maximum.x < sweep_x; });
    }
    for (const Entry& other : active[1 - entry.list]) {
      if (!boxes_overlap(*entry.box, *other.box)) continue;
      if (entry.list == 0) {
        pairs.emplace_back(entry.index, other.index);
      } else {
        pairs.emplace_back(other.index, entry.index);
      }
    }
    active[entry.list].push_back(entry);
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace vossic::collision::sweep_and_prune
