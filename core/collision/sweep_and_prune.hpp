#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/math/vector3.hpp"

namespace vossic::collision::sweep_and_prune {

// A box in integer cells of a region: 16-bit cell values held in u32. A min
// cell is always even (0 … 65532) and a max cell always odd (1 … 65533), so a
// quantised interval covers whole cell pairs (2j, 2j + 1) and quantisation can
// add overlaps but never lose one.
struct QuantizedAxisAlignedBoundingBox {
  std::array<std::uint32_t, 3> min{0, 0, 0};
  std::array<std::uint32_t, 3> max{1, 1, 1};
  // Every quantised coordinate fell inside the region.
  bool inside = true;

  constexpr bool operator==(const QuantizedAxisAlignedBoundingBox&) const = default;
};

// (index, index) of two overlapping boxes.
using IndexPair = std::pair<std::uint32_t, std::uint32_t>;

// Maps double-precision boxes to the cells of a region: cell value
// (coordinate − origin) · scale on each axis.
struct SweepAndPrune {
  Vector3 origin;  // length: the region's minimum corner
  Vector3 scale;   // cells per length unit on each axis

  // The quantiser of region R: origin R.min, scale 65535 / (R.max − R.min), so
  // R spans the values 0 to 65535.
  static SweepAndPrune of_region(const AxisAlignedBoundingBox& region);

  // An axis with min above max gets the cells 0 and 1; a value outside
  // [0, 65534) (infinite and NaN included) clamps to cell 65532 when positive
  // and 0 otherwise, and clears `inside`.
  QuantizedAxisAlignedBoundingBox quantize(const AxisAlignedBoundingBox& box) const;
};

// Every overlapping pair (i, j), i < j, of one list of quantised boxes
// (inclusive cell tests on all three axes), ascending by i then j. The inside
// flags are not consulted.
std::vector<IndexPair> overlapping_pairs(std::span<const QuantizedAxisAlignedBoundingBox> boxes);

// The sweep of overlapping_pairs_in_batches split into its bins, which are
// independent: each pair is reported in exactly one bin, so the bins may be
// swept in parts, at the same time, in any order. Holds the binned boxes;
// copies share them.
class BinnedSweep {
 public:
  explicit BinnedSweep(std::span<const QuantizedAxisAlignedBoundingBox> boxes);
  // Bins to sweep; 0 without boxes.
  std::size_t bin_count() const;
  // Boxes in bin `bin` (a box is in every bin its y and z cells touch).
  std::size_t boxes_in_bin(std::size_t bin) const;
  // Hands the pairs of bins begin .. end − 1 to `take` in batches.
  void pairs_in_bins(std::size_t begin, std::size_t end,
                     const std::function<void(std::span<const IndexPair>)>& take) const;

 private:
  struct Layout;
  std::shared_ptr<const Layout> layout_;
};

// The same pairs handed to `take` in batches, in no particular order (each
// pair once, smaller index first), without gathering and sorting them all:
// for callers whose result does not depend on the order.
void overlapping_pairs_in_batches(std::span<const QuantizedAxisAlignedBoundingBox> boxes,
                                  const std::function<void(std::span<const IndexPair>)>& take);

// Every overlapping pair (index in first, index in second) made of one box of
// each list (inclusive tests; a comparison with NaN fails), ascending by the
// first index then the second. A box whose max x is below its min x, or NaN
// there, takes no part.
std::vector<IndexPair> overlapping_axis_aligned_bounding_box_pairs(std::span<const AxisAlignedBoundingBox> first,
                                                                   std::span<const AxisAlignedBoundingBox> second);

}  // namespace vossic::collision::sweep_and_prune
