/*
 * Builds and searches compressed rows; push_row grows the three arrays together, so the last
 * offset equals the block count and bounds the final row's scan.
 */
#include "core/solver/block_sparse_row_matrix.hpp"

#include <limits>

#include "core/error/internal_fault.hpp"

namespace vossic::solver::block_sparse_row_matrix {

void BlockSparseRowMatrix::clear() {
  // On an empty array begin() + 1 would be invalid, hence the guard.
  if (!row_offsets.empty()) row_offsets.erase(row_offsets.begin() + 1, row_offsets.end());
  columns.clear();
  blocks.clear();
}

void BlockSparseRowMatrix::push_row(std::span<const std::uint32_t> off_diagonal_columns) {
  if (row_offsets.empty()) row_offsets.push_back(0);
  const std::size_t row = row_count();
  // With 5 blocks stored and 2 columns given, 5 + 1 + 2 = 8 becomes the row's end offset.
  const std::size_t block_count = blocks.size() + 1 + off_diagonal_columns.size();
  error::ensure(block_count <= std::numeric_limits<std::uint32_t>::max() &&
                    row < std::numeric_limits<std::uint32_t>::max(),
                "the blocks of a matrix are counted in 32 bits");
  columns.push_back(static_cast<std::uint32_t>(row));
  columns.insert(columns.end(), off_diagonal_columns.begin(), off_diagonal_columns.end());
  blocks.resize(block_count, Matrix3::zero());
  row_offsets.push_back(static_cast<std::uint32_t>(block_count));
}

std::optional<std::uint32_t> BlockSparseRowMatrix::block_position(std::uint32_t row, std::uint32_t column) const {
  // The row must be below row_count(), because its end offset is read at row + 1.
  for (std::uint32_t k = row_offsets[row]; k < row_offsets[row + 1]; ++k) {
    if (columns[k] == column) return k;
  }
  return std::nullopt;
}

}  // namespace vossic::solver::block_sparse_row_matrix
