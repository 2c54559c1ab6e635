/*
 * Checks the block matrix that the solver works on: rows appended one at a time, lookup of a block
 * by row and column, clearing, and the product of one row with a vector. Three parallel pieces
 * must stay consistent: row_offsets bounds each row's slots, while columns and blocks hold one
 * entry per slot.
 */
#include "core/solver/block_sparse_row_matrix.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vossic::solver {
namespace {

using Columns = std::vector<std::uint32_t>;

TEST(BlockSparseRowMatrix, PushRowPutsTheDiagonalFirstThenTheGivenColumns) {
  BlockSparseRowMatrix matrix;
  EXPECT_EQ(matrix.row_count(), 0u);
  matrix.push_row(Columns{2, 1});
  matrix.push_row(Columns{});
  matrix.push_row(Columns{0});
  EXPECT_EQ(matrix.row_count(), 3u);
  // Row r fills the slots from offset r up to offset r + 1: three, one and two here, each count
  // including the diagonal.
  EXPECT_EQ(matrix.row_offsets, (Columns{0, 3, 4, 6}));
  // The given order is kept, not sorted: 2 stays before 1.
  EXPECT_EQ(matrix.columns, (Columns{0, 2, 1, 1, 2, 0}));
  ASSERT_EQ(matrix.blocks.size(), 6u);
  for (const Matrix3& block : matrix.blocks) EXPECT_EQ(block, Matrix3::zero());
}

TEST(BlockSparseRowMatrix, BlockPositionFindsTheFirstMatchingColumnOfTheRow) {
  BlockSparseRowMatrix matrix;
  matrix.push_row(Columns{3, 2, 3});  // a repeated column: the first one counts
  matrix.push_row(Columns{0});
  EXPECT_EQ(matrix.block_position(0, 0), 0u);
  EXPECT_EQ(matrix.block_position(0, 3), 1u);
  EXPECT_EQ(matrix.block_position(0, 2), 2u);
  EXPECT_EQ(matrix.block_position(1, 0), 5u);
  // Row 1 starts at slot 4, after the diagonal and three columns of row 0.
  EXPECT_EQ(matrix.block_position(1, 1), 4u);
  EXPECT_FALSE(matrix.block_position(1, 3).has_value());  // column 3 is in row 0 only
}

TEST(BlockSparseRowMatrix, ClearKeepsOnlyTheFirstOffset) {
  BlockSparseRowMatrix matrix;
  matrix.push_row(Columns{1});
  matrix.push_row(Columns{0});
  matrix.clear();
  EXPECT_EQ(matrix.row_offsets, Columns{0});
  EXPECT_TRUE(matrix.columns.empty());
  EXPECT_TRUE(matrix.blocks.empty());
  matrix.push_row(Columns{});
  EXPECT_EQ(matrix.row_offsets, (Columns{0, 1}));
  EXPECT_EQ(matrix.columns, Columns{0});

  BlockSparseRowMatrix emptied;
  // With no first offset to keep, clear must not create one, and the row count is still zero.
  emptied.row_offsets.clear();
  emptied.clear();
  EXPECT_TRUE(emptied.row_offsets.empty());
  EXPECT_EQ(emptied.row_count(), 0u);
}

TEST(BlockSparseRowMatrix, RowProductSumsBlockTimesColumnEntry) {
  BlockSparseRowMatrix matrix;
  matrix.push_row(Columns{2});
  matrix.push_row(Columns{});  // only its diagonal
  matrix.push_row(Columns{0});
  matrix.blocks[0] = Matrix3::from_rows({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  matrix.blocks[1] = Matrix3::from_rows({0, 0, 2}, {0, 3, 0}, {5, 0, 0});
  matrix.blocks[2] = Matrix3::diagonal(10, 20, 30);
  const std::vector<Vector3> v{{1, 0, -1}, {1, -1, 7}, {1, 2, 3}};
  // Block (r, c) multiplies component c and adds to component r.
  EXPECT_EQ(matrix.row_product(0, v), (Vector3{-2 + 6, -2 + 6, -2 + 5}));
  // The diagonal block times v[1]: 10 * 1, 20 * -1, 30 * 7.
  EXPECT_EQ(matrix.row_product(1, v), (Vector3{10, -20, 210}));
  // Blocks 3 and 4 were never set and are still zero.
  EXPECT_EQ(matrix.row_product(2, v), (Vector3{0, 0, 0}));
}

}  // namespace
}  // namespace vossic::solver
