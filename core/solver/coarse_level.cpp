#include "core/solver/coarse_level.hpp"

#include <algorithm>
#include <cmath>

#include "core/parallel/for_each_chunk.hpp"

namespace vossic::solver::coarse_level {

namespace {

// The fewest rows of an aggregate, and the most aggregates of a system.
constexpr std::size_t kLeastAggregateRows = 64;
constexpr std::size_t kMostAggregates = 64;

constexpr std::uint32_t kUngrouped = 0xFFFFFFFFu;

// Cholesky factorisation in place of the lower triangle of the n×n matrix a
// whose row i holds no entry left of column first[i] (its envelope, which the
// factor keeps: work and fill stay within it); false when a pivot is not
// positive (or not a number).
bool cholesky(std::vector<double>& a, std::size_t n, const std::vector<std::uint32_t>& first) {
  for (std::size_t j = 0; j < n; ++j) {
    double* row_j = &a[j * n];
    double pivot = row_j[j];
    for (std::size_t k = first[j]; k < j; ++k) pivot -= row_j[k] * row_j[k];
    if (!(pivot > 0.0)) return false;
    const double diagonal = std::sqrt(pivot);
    row_j[j] = diagonal;
    for (std::size_t i = j + 1; i < n; ++i) {
      if (first[i] > j) continue;
      double* row_i = &a[i * n];
      double entry = row_i[j];
      for (std::size_t k = std::max(first[i], first[j]); k < j; ++k) entry -= row_i[k] * row_j[k];
      row_i[j] = entry / diagonal;
    }
  }
  return true;
}

// Groups the rows into aggregates of at most `size` rows; returns their count.
std::size_t group_rows(const BlockSparseRowMatrix& matrix, std::size_t size, CoarseLevel& level) {
  const std::size_t row_count = matrix.row_count();
  level.aggregate_of.assign(row_count, kUngrouped);
  level.seed.clear();
  std::size_t count = 0;
  for (std::size_t seed = 0; seed < row_count; ++seed) {
    if (level.aggregate_of[seed] != kUngrouped) continue;
    const auto id = static_cast<std::uint32_t>(count++);
    level.queue.assign(1, static_cast<std::uint32_t>(seed));
    level.aggregate_of[seed] = id;
    level.seed.push_back(static_cast<std::uint32_t>(seed));
    for (std::size_t head = 0; head < level.queue.size() && level.queue.size() < size; ++head) {
      const std::uint32_t row = level.queue[head];
      for (std::uint32_t k = matrix.row_offsets[row]; k < matrix.row_offsets[row + 1] && level.queue.size() < size; ++k) {
        const std::uint32_t column = matrix.columns[k];
        if (level.aggregate_of[column] != kUngrouped) continue;
        level.aggregate_of[column] = id;
        level.queue.push_back(column);
      }
    }
  }
  return count;
}

// Lists the rows of each aggregate, ascending, aggregate after aggregate.
void list_rows(std::size_t count, CoarseLevel& level) {
  level.rows_begin.assign(count + 1, 0);
  for (std::uint32_t aggregate : level.aggregate_of) ++level.rows_begin[aggregate + 1];
  for (std::size_t I = 0; I < count; ++I) level.rows_begin[I + 1] += level.rows_begin[I];
  level.rows.resize(level.aggregate_of.size());
  level.queue.assign(level.rows_begin.begin(), level.rows_begin.end() - 1);
  for (std::size_t row = 0; row < level.aggregate_of.size(); ++row) {
    level.rows[level.queue[level.aggregate_of[row]]++] = static_cast<std::uint32_t>(row);
  }
}

}  // namespace

void build(const BlockSparseRowMatrix& matrix, CoarseLevel& level, parallel::WorkerPool* pool) {
  level.count = 0;
  const std::size_t row_count = matrix.row_count();
  if (row_count < kSmallestSystem) return;
  const std::size_t size = std::max(kLeastAggregateRows, (row_count + kMostAggregates - 1) / kMostAggregates);
  const std::size_t count = group_rows(matrix, size, level);
  // Pᵀ·A·P: block (I, J) sums the blocks of A from a row of aggregate I to a
  // row of aggregate J, rows in ascending order. Only the rows of aggregate I
  // add to its block row, so the block rows are summed side by side.
  list_rows(count, level);
  const std::size_t n = 3 * count;
  level.lower.resize(n * n);
  parallel::for_each_chunk(pool, count, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t I = begin; I < end; ++I) {
      double* block_row = &level.lower[3 * I * n];
      std::fill(block_row, block_row + 3 * n, 0.0);
      for (std::uint32_t r = level.rows_begin[I]; r < level.rows_begin[I + 1]; ++r) {
        const std::uint32_t row = level.rows[r];
        for (std::uint32_t k = matrix.row_offsets[row]; k < matrix.row_offsets[row + 1]; ++k) {
          const std::size_t J = level.aggregate_of[matrix.columns[k]];
          const Matrix3& block = matrix.blocks[k];
          for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) block_row[i * n + 3 * J + j] += block.at(i, j);
          }
        }
      }
    }
  });
  // The envelope: row i's first entry, and column i's last row below it.
  level.first.assign(n, 0);
  level.last.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = 0;
    while (j < i && level.lower[i * n + j] == 0.0) ++j;
    level.first[i] = static_cast<std::uint32_t>(j);
    for (std::size_t k = j; k <= i; ++k) level.last[k] = static_cast<std::uint32_t>(i);
  }
  if (!cholesky(level.lower, n, level.first)) return;
  level.upper.assign(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = level.first[i]; j <= i; ++j) level.upper[j * n + i] = level.lower[i * n + j];
  }
  level.restricted.assign(count, Vector3{});
  level.correction.assign(count, Vector3{});
  level.count = count;
}

double CoarseLevel::solve() {
  const std::size_t n = 3 * count;
  double* y = &correction.front().x;
  const double* c = &restricted.front().x;
  static_assert(sizeof(Vector3) == 3 * sizeof(double));
  for (std::size_t i = 0; i < n; ++i) {
    const double* row = &lower[i * n];
    double entry = c[i];
    for (std::size_t k = first[i]; k < i; ++k) entry -= row[k] * y[k];
    y[i] = entry / row[i];
  }
  for (std::size_t i = n; i-- > 0;) {
    const double* row = &upper[i * n];
    double entry = y[i];
    for (std::size_t k = i + 1, end = last[i] + std::size_t{1}; k < end; ++k) entry -= row[k] * y[k];
    y[i] = entry / row[i];
  }
  double ry = 0.0;
  for (std::size_t I = 0; I < count; ++I) {
    ry += restricted[I].dot(correction[I]);
    restricted[I] = Vector3{};
  }
  return ry;
}

}  // namespace vossic::solver::coarse_level
