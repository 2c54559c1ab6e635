#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/math/matrix3.hpp"
#include "core/math/vector3.hpp"

namespace vossic::solver::block_sparse_row_matrix {

// A square matrix of 3×3 blocks in compressed rows: one block row per node of
// a system, the unknown of a row being the node's velocity.
//
// Row i owns blocks row_offsets[i] .. row_offsets[i + 1] − 1. Every row stores
// its own diagonal block first (column = row index); the other columns follow
// in the order they were pushed, unsorted. Entry (r, c) of a block multiplies
// component c of the vector and adds to component r.
struct BlockSparseRowMatrix {
  std::vector<std::uint32_t> row_offsets{0};  // rows + 1 entries, the first 0
  std::vector<std::uint32_t> columns;         // block column of each stored block
  std::vector<Matrix3> blocks;                // block values, row by row

  // Rows = row offsets − 1 (0 for an offsets array emptied by hand).
  std::size_t row_count() const { return row_offsets.empty() ? 0 : row_offsets.size() - 1; }

  // Back to no rows, keeping the storage: the offsets are cut to their first
  // entry (an empty offsets array stays empty).
  void clear();

  // Appends the row whose index is the current row count: its diagonal block,
  // then one block per given column in the given order, all zero.
  void push_row(std::span<const std::uint32_t> off_diagonal_columns);

  // Index into `blocks` of the first block of `row` in `column`, by a scan of
  // the row from its start; none when the row has no such column.
  std::optional<std::uint32_t> block_position(std::uint32_t row, std::uint32_t column) const;

  // Σ over the row's blocks, in stored order, of block × vector[column],
  // starting from the zero vector. `vector` has one entry per row.
  Vector3 row_product(std::uint32_t row, std::span<const Vector3> vector) const {
    return row_product(row, vector.data());
  }
  Vector3 row_product(std::uint32_t row, const Vector3* vector) const {
    Vector3 sum;
    const std::uint32_t end = row_offsets[row + 1];
    for (std::uint32_t k = row_offsets[row]; k < end; ++k) sum += blocks[k] * vector[columns[k]];
    return sum;
  }
};

}  // namespace vossic::solver::block_sparse_row_matrix

namespace vossic::solver {
using block_sparse_row_matrix::BlockSparseRowMatrix;
}
