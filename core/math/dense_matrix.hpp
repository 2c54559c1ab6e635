#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vossic::math::dense_matrix {

// A small dense matrix of any shape: the value of row r, column c sits at
// data[r·columns + c]. Every matrix the library builds has rows·columns values.
struct DenseMatrix {
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::vector<double> data;

  DenseMatrix() = default;
  // A rows × columns matrix of zeros.
  DenseMatrix(std::size_t rows, std::size_t columns);
  // rows × columns values given row by row.
  DenseMatrix(std::size_t rows, std::size_t columns, std::vector<double> values);

  double at(std::size_t r, std::size_t c) const { return data[r * columns + c]; }
  double& at(std::size_t r, std::size_t c) { return data[r * columns + c]; }

  // The product with the column vector v (length = columns, else an internal
  // fault). Zero columns give `rows` zeros; otherwise one entry per complete
  // row of the data, each summed from column 0 upwards.
  std::vector<double> multiply_vector(std::span<const double> v) const;
  // The same product written into `result`, which keeps its room between
  // calls.
  void multiply_vector_into(std::span<const double> v, std::vector<double>& result) const;

  // The inverse by cofactors, for sizes 1 to 3; none when the determinant is
  // exactly zero (a NaN determinant gives a matrix of NaN). A non-square
  // matrix or another size is an internal fault.
  std::optional<DenseMatrix> inverse() const;

  bool operator==(const DenseMatrix&) const = default;
};

// The 3×3 case of `inverse` on values given row by row, without a heap
// allocation: `inverse` uses it, so both give the same bits.
std::optional<std::array<double, 9>> inverse_3x3(const std::array<double, 9>& m);
// The product of a 3×3 matrix given row by row with a column vector, each
// entry summed from column 0 upwards as `multiply_vector` does.
std::array<double, 3> multiply_3x3(const std::array<double, 9>& m, const std::array<double, 3>& v);

}  // namespace vossic::math::dense_matrix

namespace vossic {
using math::dense_matrix::DenseMatrix;
}
