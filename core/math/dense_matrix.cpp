/*
 * Multiplies small row-major matrices by vectors and inverts those up to 3×3. The allocating
 * product delegates to the one that fills a caller's vector, and the 3×3 inverse goes through a
 * free function on fixed arrays that also serves callers holding no DenseMatrix. A wrong vector
 * length or matrix shape is an internal fault, whereas a zero determinant is an ordinary empty
 * result.
 */
#include "core/math/dense_matrix.hpp"

#include <string>
#include <utility>

#include "core/error/internal_fault.hpp"

namespace vossic::math::dense_matrix {

DenseMatrix::DenseMatrix(std::size_t rows, std::size_t columns)
    : rows(rows), columns(columns), data(rows * columns, 0.0) {}

// The number of values is not compared with rows · columns, so the caller must supply a matching
// count.
DenseMatrix::DenseMatrix(std::size_t rows, std::size_t columns, std::vector<double> values)
    : rows(rows), columns(columns), data(std::move(values)) {}

std::vector<double> DenseMatrix::multiply_vector(std::span<const double> v) const {
  std::vector<double> result;
  multiply_vector_into(v, result);
  return result;
}

void DenseMatrix::multiply_vector_into(std::span<const double> v, std::vector<double>& result) const {
  error::ensure(v.size() == columns, "vector length must match the matrix width");
  // Leaves before the division by columns below, which would divide by zero.
  if (columns == 0) {
    result.assign(rows, 0.0);
    return;
  }
  // Integer division drops an incomplete last row: 7 values in 3 columns give 2 entries.
  const std::size_t complete_rows = data.size() / columns;
  // v must not view the storage of result, which is resized and written while v is still being
  // read.
  result.resize(complete_rows);
  for (std::size_t r = 0; r < complete_rows; ++r) {
    double sum = 0.0;
    for (std::size_t c = 0; c < columns; ++c) sum += data[r * columns + c] * v[c];
    result[r] = sum;
  }
}

std::optional<DenseMatrix> DenseMatrix::inverse() const {
  error::ensure(rows == columns, "the matrix must be square");
  const std::size_t n = rows;
  if (n < 1 || n > 3) {
    error::fault("determinant of a " + std::to_string(n) + "×" + std::to_string(n) +
                 " matrix is not implemented");
  }
  const auto a = [this](std::size_t r, std::size_t c) { return at(r, c); };
  if (n == 1) {
    if (a(0, 0) == 0.0) return std::nullopt;
    return DenseMatrix(1, 1, {1.0 / a(0, 0)});
  }
  if (n == 2) {
    const double det = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    if (det == 0.0) return std::nullopt;
    // For rows (4, 7) and (2, 6) det is 10, giving (0.6, −0.7) and (−0.2, 0.4).
    return DenseMatrix(2, 2, {a(1, 1) / det, -a(0, 1) / det, -a(1, 0) / det, a(0, 0) / det});
  }
  const std::optional<std::array<double, 9>> inverted =
      inverse_3x3({a(0, 0), a(0, 1), a(0, 2), a(1, 0), a(1, 1), a(1, 2), a(2, 0), a(2, 1), a(2, 2)});
  if (!inverted) return std::nullopt;
  return DenseMatrix(3, 3, std::vector<double>(inverted->begin(), inverted->end()));
}

std::optional<std::array<double, 9>> inverse_3x3(const std::array<double, 9>& m) {
  const auto a = [&m](std::size_t r, std::size_t c) { return m[r * 3 + c]; };
  // Cofactors c_rc of the 3×3 matrix; the inverse is their transpose / det.
  const double c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
  // Taking the other columns in cyclic order puts the alternating cofactor sign inside the
  // difference, so no separate negation is needed.
  const double c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
  const double c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
  const double c10 = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2);
  const double c11 = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
  const double c12 = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
  const double c20 = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
  const double c21 = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2);
  const double c22 = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
  const double det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
  if (det == 0.0) return std::nullopt;
  // Listing the cofactors column by column performs the transpose: entry (0, 1) of the inverse is
  // c10 / det.
  return std::array<double, 9>{c00 / det, c10 / det, c20 / det, c01 / det, c11 / det,
                               c21 / det, c02 / det, c12 / det, c22 / det};
}

std::array<double, 3> multiply_3x3(const std::array<double, 9>& m, const std::array<double, 3>& v) {
  std::array<double, 3> result{};
  for (std::size_t r = 0; r < 3; ++r) {
    double sum = 0.0;
    for (std::size_t c = 0; c < 3; ++c) sum += m[r * 3 + c] * v[c];
    result[r] = sum;
  }
  return result;
}

}  // namespace vossic::math::dense_matrix
