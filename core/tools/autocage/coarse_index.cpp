#include "core/tools/autocage/coarse_index.hpp"

#include <algorithm>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::autocage {
namespace {

// Fine cells per bucket along each axis.
constexpr std::size_t kFinePerBucket = 4;
// Buckets pay off where a triangle spans many fine cells, each of which the
// fine scan meets it in again; below this mean the fine scan is as cheap as
// the buckets' ordering.
constexpr double kLeastCellsPerIndex = 8.0;

}  // namespace

CoarseIndex::CoarseIndex(const UniformGrid& fine, std::span<const AxisAlignedBoundingBox> boxes) {
  error::ensure(boxes.size() < UINT32_MAX, "coarse index count overflow");
  for (int a = 0; a < 3; ++a) counts_[a] = (fine.cells_on(a) + kFinePerBucket - 1) / kFinePerBucket;
  blocks_.reserve(boxes.size());
  double cells = 0.0;
  for (const AxisAlignedBoundingBox& box : boxes) {
    const CellBlock& b = blocks_.emplace_back(fine.cells_overlapping(box));
    cells += static_cast<double>((b.last[0] - b.first[0] + 1) * (b.last[1] - b.first[1] + 1) * (b.last[2] - b.first[2] + 1));
  }
  if (!(cells >= kLeastCellsPerIndex * static_cast<double>(boxes.size()))) {
    blocks_.clear();
    return;
  }
  met_.assign(boxes.size(), 0);
  // Two passes over the blocks: count per bucket, then file in index order.
  const auto each_bucket = [&](const CellBlock& b, auto&& visit) {
    for (std::size_t i = b.first[0] / kFinePerBucket; i <= b.last[0] / kFinePerBucket; ++i) {
      for (std::size_t j = b.first[1] / kFinePerBucket; j <= b.last[1] / kFinePerBucket; ++j) {
        for (std::size_t k = b.first[2] / kFinePerBucket; k <= b.last[2] / kFinePerBucket; ++k) visit(bucket_number(i, j, k));
      }
    }
  };
  starts_.assign(counts_[0] * counts_[1] * counts_[2] + 1, 0);
  for (const CellBlock& b : blocks_) each_bucket(b, [&](std::size_t c) { ++starts_[c + 1]; });
  for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
  entries_.resize(starts_.back());
  std::vector<std::size_t> filled(starts_.begin(), starts_.end() - 1);
  for (std::size_t t = 0; t < blocks_.size(); ++t) {
    each_bucket(blocks_[t], [&](std::size_t c) { entries_[filled[c]++] = static_cast<std::uint32_t>(t); });
  }
}

std::vector<std::size_t> CoarseIndex::query(const UniformGrid& fine, const AxisAlignedBoundingBox& box) const {
  if (starts_.empty()) return fine.query(box);
  const CellBlock q = fine.query_block(box);
  const std::uint64_t query = ++queries_;
  found_.clear();
  for (std::size_t i = q.first[0] / kFinePerBucket; i <= q.last[0] / kFinePerBucket; ++i) {
    for (std::size_t j = q.first[1] / kFinePerBucket; j <= q.last[1] / kFinePerBucket; ++j) {
      for (std::size_t k = q.first[2] / kFinePerBucket; k <= q.last[2] / kFinePerBucket; ++k) {
        const std::size_t c = bucket_number(i, j, k);
        for (std::size_t e = starts_[c]; e < starts_[c + 1]; ++e) {
          const std::size_t t = entries_[e];
          if (met_[t] == query) continue;
          met_[t] = query;
          const CellBlock& b = blocks_[t];
          std::size_t first[3];
          bool overlaps = true;
          for (int a = 0; a < 3; ++a) {
            overlaps = overlaps && b.first[a] <= q.last[a] && q.first[a] <= b.last[a];
            first[a] = std::max(b.first[a], q.first[a]);
          }
          // The fine scan meets the index first in the lowest cell of the
          // overlap of the two blocks.
          if (overlaps) found_.emplace_back((first[0] * fine.cells_on(1) + first[1]) * fine.cells_on(2) + first[2], t);
        }
      }
    }
  }
  std::sort(found_.begin(), found_.end());
  std::vector<std::size_t> result;
  result.reserve(found_.size());
  for (const auto& [cell, t] : found_) result.push_back(t);
  return result;
}

}  // namespace vossic::tools::autocage
