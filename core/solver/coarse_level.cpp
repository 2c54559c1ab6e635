#include "core/solver/coarse_level.hpp"

#include <algorithm>
#include <cmath>

#include "core/error/internal_fault.hpp"

namespace vossic::solver::coarse_level {

namespace {

// The fewest rows of an aggregate, and the most aggregates of a system.
constexpr std::size_t kLeastAggregateRows = 64;
constexpr std::size_t kMostAggregates = 64;

constexpr std::uint32_t kUngrouped = 0xFFFFFFFFu;

// Cholesky factorisation in place of the lower triangle of the n×n matrix a;
// false when a pivot is not positive (or not a number).
bool cholesky(std::vector<double>& a, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) {
    double pivot = a[j * n + j];
    for (std::size_t k = 0; k < j; ++k) pivot -= a[j * n + k] * a[j * n + k];
    if (!(pivot > 0.0)) return false;
    const double diagonal = std::sqrt(pivot);
    a[j * n + j] = diagonal;
    for (std::size_t i = j + 1; i < n; ++i) {
      double entry = a[i * n + j];
      for (std::size_t k = 0; k < j; ++k) entry -= a[i * n + k] * a[j * n + k];
      a[i * n + j] = entry / diagonal;
    }
  }
  return true;
}

// Groups the rows into aggregates of at most `size` rows; returns their count.
std::size_t group_rows(const BlockSparseRowMatrix& matrix, std::size_t size, CoarseLevel& level) {
  const std::size_t row_count = matrix.row_count();
  level.aggregate_of.assign(row_count, kUngrouped);
  std::size_t count = 0;
  for (std::size_t seed = 0; seed < row_count; ++seed) {
    if (level.aggregate_of[seed] != kUngrouped) continue;
    const auto id = static_cast<std::uint32_t>(count++);
    level.queue.assign(1, static_cast<std::uint32_t>(seed));
    level.aggregate_of[seed] = id;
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

}  // namespace

void build(const BlockSparseRowMatrix& matrix, CoarseLevel& level) {
  level.count = 0;
  const std::size_t row_count = matrix.row_count();
  if (row_count < kSmallestSystem) return;
  const std::size_t size = std::max(kLeastAggregateRows, (row_count + kMostAggregates - 1) / kMostAggregates);
  const std::size_t count = group_rows(matrix, size, level);
  // Pᵀ·A·P: block (I, J) sums the blocks of A from a row of aggregate I to a
  // row of aggregate J.
  const std::size_t n = 3 * count;
  level.factor.assign(n * n, 0.0);
  level.work.assign(n, 0.0);
  for (std::size_t row = 0; row < row_count; ++row) {
    const std::size_t I = level.aggregate_of[row];
    for (std::uint32_t k = matrix.row_offsets[row]; k < matrix.row_offsets[row + 1]; ++k) {
      const std::size_t J = level.aggregate_of[matrix.columns[k]];
      const Matrix3& block = matrix.blocks[k];
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) level.factor[(3 * I + i) * n + 3 * J + j] += block.at(i, j);
      }
    }
  }
  if (cholesky(level.factor, n)) level.count = count;
}

void correct(CoarseLevel& level, std::span<const Vector3> r, std::span<Vector3> z) {
  const std::size_t rows = level.aggregate_of.size();
  error::ensure(r.size() == rows && z.size() == rows, "a coarse level has one aggregate per row");
  const std::size_t n = 3 * level.count;
  std::vector<double>& y = level.work;
  std::fill(y.begin(), y.end(), 0.0);
  for (std::size_t row = 0; row < rows; ++row) {
    double* entry = &y[3 * level.aggregate_of[row]];
    entry[0] += r[row].x;
    entry[1] += r[row].y;
    entry[2] += r[row].z;
  }
  const std::vector<double>& L = level.factor;
  for (std::size_t i = 0; i < n; ++i) {
    double entry = y[i];
    for (std::size_t k = 0; k < i; ++k) entry -= L[i * n + k] * y[k];
    y[i] = entry / L[i * n + i];
  }
  for (std::size_t i = n; i-- > 0;) {
    double entry = y[i];
    for (std::size_t k = i + 1; k < n; ++k) entry -= L[k * n + i] * y[k];
    y[i] = entry / L[i * n + i];
  }
  for (std::size_t row = 0; row < rows; ++row) {
    const double* entry = &y[3 * level.aggregate_of[row]];
    z[row] += Vector3{entry[0], entry[1], entry[2]};
  }
}

}  // namespace vossic::solver::coarse_level
