#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math/matrix3.hpp"
#include "core/math/vector3.hpp"
#include "core/solver/block_sparse_row_matrix.hpp"

namespace vossic::solver::testing {

// A small deterministic generator, so that systems are the same everywhere.
class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : state_(seed) {}
  // Uniform in [-1, 1).
  double next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-52 - 1.0;
  }
  Vector3 vector() { return {next(), next(), next()}; }
  Matrix3 matrix() { return Matrix3::from_rows(vector(), vector(), vector()); }

 private:
  std::uint64_t state_;
};

// A symmetric, strictly diagonally dominant (so positive definite) system on a
// rows-long list of nodes where node i couples to nodes i ± 1, i ± 7 and
// i ± 61: random coupling blocks B_ij with B_ji = B_ijᵀ, and diagonals that
// exceed the absolute row sums. Columns are pushed in a scrambled order, as
// assembly leaves them.
inline BlockSparseRowMatrix coupled_system(std::uint32_t rows, std::uint64_t seed) {
  SplitMix random(seed);
  const std::uint32_t offsets[] = {61, 1, 7};
  std::vector<std::vector<std::uint32_t>> neighbours(rows);
  for (std::uint32_t i = 0; i < rows; ++i) {
    for (std::uint32_t d : offsets) {
      if (i + d < rows) neighbours[i].push_back(i + d);
      if (i >= d) neighbours[i].push_back(i - d);
    }
  }
  BlockSparseRowMatrix matrix;
  for (std::uint32_t i = 0; i < rows; ++i) matrix.push_row(neighbours[i]);
  std::vector<Vector3> row_sums(rows);
  for (std::uint32_t i = 0; i < rows; ++i) {
    for (std::uint32_t j : neighbours[i]) {
      if (j < i) continue;
      const Matrix3 coupling = random.matrix() * 0.5;
      matrix.blocks[*matrix.block_position(i, j)] = coupling;
      matrix.blocks[*matrix.block_position(j, i)] = coupling.transpose();
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
          row_sums[i][r] += std::abs(coupling.at(r, c));
          row_sums[j][c] += std::abs(coupling.at(r, c));
        }
      }
    }
  }
  for (std::uint32_t i = 0; i < rows; ++i) {
    const Vector3 extra = random.vector();
    matrix.blocks[matrix.row_offsets[i]] =
        Matrix3::diagonal(row_sums[i].x + 1.5 + extra.x, row_sums[i].y + 1.5 + extra.y, row_sums[i].z + 1.5 + extra.z);
  }
  return matrix;
}

// The 1-D Laplacian (2 on the diagonal, −1 to each neighbour) in every
// component: symmetric positive definite but with a condition number growing
// with rows², so conjugate gradient needs about `rows` products.
inline BlockSparseRowMatrix chain_system(std::uint32_t rows) {
  BlockSparseRowMatrix matrix;
  for (std::uint32_t i = 0; i < rows; ++i) {
    std::vector<std::uint32_t> columns;
    if (i > 0) columns.push_back(i - 1);
    if (i + 1 < rows) columns.push_back(i + 1);
    matrix.push_row(columns);
    const std::uint32_t first = matrix.row_offsets[i];
    matrix.blocks[first] = Matrix3::identity() * 2.0;
    for (std::uint32_t k = first + 1; k < matrix.row_offsets[i + 1]; ++k) matrix.blocks[k] = Matrix3::identity() * -1.0;
  }
  return matrix;
}

// A·v over every row.
inline std::vector<Vector3> multiply(const BlockSparseRowMatrix& matrix, const std::vector<Vector3>& v) {
  std::vector<Vector3> result(matrix.row_count());
  for (std::uint32_t i = 0; i < result.size(); ++i) result[i] = matrix.row_product(i, v);
  return result;
}

inline double norm(const std::vector<Vector3>& v) {
  double sum = 0.0;
  for (const Vector3& e : v) sum += e.dot(e);
  return std::sqrt(sum);
}

}  // namespace vossic::solver::testing
