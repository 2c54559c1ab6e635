#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/tools/autocage/uniform_grid.hpp"

namespace vossic::tools::autocage {

// A second filing of what a uniform grid holds, for grids whose cells list
// their indices in ascending order (filled once, in index order, never
// removed from), such as the input surface's. Each index keeps the block of
// fine cells it was filed under, and sits in buckets of 4 × 4 × 4 fine cells:
// a query meets a few buckets instead of every fine cell its box covers, yet
// returns what the fine grid's query returns, in the same order (each index
// where the fine scan, x outermost, would first meet it; ascending within a
// cell). The grid's gap tests take the first blocking triangle in that order,
// so the order is part of every cage.
class CoarseIndex {
 public:
  CoarseIndex() = default;
  // boxes: per index, the box it was inserted into `fine` under, in index
  // order. Where the boxes span few fine cells each, the index stays empty
  // and its queries are the grid's own.
  CoarseIndex(const UniformGrid& fine, std::span<const AxisAlignedBoundingBox> boxes);

  // The same as fine.query(box), for the grid this index was built from.
  std::vector<std::size_t> query(const UniformGrid& fine, const AxisAlignedBoundingBox& box) const;

 private:
  std::size_t bucket_number(std::size_t i, std::size_t j, std::size_t k) const {
    return (i * counts_[1] + j) * counts_[2] + k;
  }

  std::size_t counts_[3] = {0, 0, 0};   // buckets per axis
  std::vector<CellBlock> blocks_;       // per index, its fine cells
  std::vector<std::size_t> starts_;     // per bucket, where its indices start in entries_; one more at the end
  std::vector<std::uint32_t> entries_;  // the indices of every bucket, ascending within each
  // Per index, the number of the last query that met it (one thread at a
  // time queries, as for the grid).
  mutable std::vector<std::uint64_t> met_;
  mutable std::uint64_t queries_ = 0;
  // Scratch of the latest query: (first fine cell met, index) pairs.
  mutable std::vector<std::pair<std::size_t, std::size_t>> found_;
};

}  // namespace vossic::tools::autocage
