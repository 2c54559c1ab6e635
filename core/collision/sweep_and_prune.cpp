#include "core/collision/sweep_and_prune.hpp"

#include <algorithm>
#include <limits>

#include "core/math/total_order.hpp"
#include "core/error/internal_fault.hpp"

namespace vossic::collision::sweep_and_prune {

namespace {

// Values in [0, 65534) are cell values; the region's own maximum (65535) is
// already outside, which keeps the max cell of a clamped value at 65533.
constexpr double cell_limit = 65534.0;
constexpr std::uint32_t last_even_cell = 65532;

bool in_range(double v) { return v >= 0.0 && v < cell_limit; }

// The integer cell of a value, clamped into the region. The conversion is only
// ever applied to an in-range value; infinite and NaN values are handled
// before it, since converting them to an integer is undefined.
std::uint32_t clamped_cell(double v) {
  if (in_range(v)) return static_cast<std::uint32_t>(v);
  if (v > 0.0) return last_even_cell;
  return 0;
}

std::uint32_t checked_index(std::size_t i) {
  error::ensure(i <= std::numeric_limits<std::uint32_t>::max(), "box index fits 32 bits");
  return static_cast<std::uint32_t>(i);
}

bool cells_overlap(const QuantizedAxisAlignedBoundingBox& a, const QuantizedAxisAlignedBoundingBox& b) {
  for (int k = 0; k < 3; ++k) {
    if (!(a.min[k] <= b.max[k] && b.min[k] <= a.max[k])) return false;
  }
  return true;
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

std::vector<IndexPair> overlapping_pairs(std::span<const QuantizedAxisAlignedBoundingBox> boxes) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> order;  // (min x cell, index)
  order.reserve(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) order.emplace_back(boxes[i].min[0], checked_index(i));
  std::sort(order.begin(), order.end());

  std::vector<std::uint32_t> active;
  std::vector<IndexPair> pairs;
  for (const auto& [min_x, c] : order) {
    // Boxes that end before this one starts end before every later one too.
    std::erase_if(active, [&, min_x = min_x](std::uint32_t j) { return boxes[j].max[0] < min_x; });
    for (std::uint32_t j : active) {
      if (cells_overlap(boxes[c], boxes[j])) pairs.emplace_back(std::min(c, j), std::max(c, j));
    }
    active.push_back(c);
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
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
