#pragma once

#include <optional>

#include "core/math/vector3.hpp"

namespace vossic::math {

// A 3×3 matrix stored as three rows (nine f64, row 0 first).
struct Matrix3 {
  Vector3 rows[3] = {};

  static constexpr Matrix3 zero() { return {}; }
  static constexpr Matrix3 identity() { return from_rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}); }
  static constexpr Matrix3 from_rows(const Vector3& r0, const Vector3& r1, const Vector3& r2) {
    Matrix3 m;
    m.rows[0] = r0;
    m.rows[1] = r1;
    m.rows[2] = r2;
    return m;
  }
  static constexpr Matrix3 diagonal(double a, double b, double c) {
    return from_rows({a, 0, 0}, {0, b, 0}, {0, 0, c});
  }
  // The outer product a·bᵀ.
  static constexpr Matrix3 outer(const Vector3& a, const Vector3& b) {
    return from_rows(b * a.x, b * a.y, b * a.z);
  }

  constexpr const Vector3& operator[](int r) const { return rows[r]; }
  constexpr Vector3& operator[](int r) { return rows[r]; }
  constexpr double at(int r, int c) const { return rows[r][c]; }

  constexpr Vector3 column(int c) const { return {rows[0][c], rows[1][c], rows[2][c]}; }
  constexpr Matrix3 transpose() const { return from_rows(column(0), column(1), column(2)); }

  constexpr Matrix3 operator+(const Matrix3& o) const {
    return from_rows(rows[0] + o.rows[0], rows[1] + o.rows[1], rows[2] + o.rows[2]);
  }
  constexpr Matrix3 operator-(const Matrix3& o) const {
    return from_rows(rows[0] - o.rows[0], rows[1] - o.rows[1], rows[2] - o.rows[2]);
  }
  constexpr Matrix3 operator-() const { return from_rows(-rows[0], -rows[1], -rows[2]); }
  constexpr Matrix3& operator+=(const Matrix3& o) {
    for (int i = 0; i < 3; ++i) rows[i] += o.rows[i];
    return *this;
  }
  constexpr Matrix3& operator-=(const Matrix3& o) {
    for (int i = 0; i < 3; ++i) rows[i] -= o.rows[i];
    return *this;
  }
  // Scales all nine entries.
  constexpr Matrix3 operator*(double s) const { return from_rows(rows[0] * s, rows[1] * s, rows[2] * s); }
  // The vector of the three row–vector dot products.
  constexpr Vector3 operator*(const Vector3& v) const {
    return {rows[0].dot(v), rows[1].dot(v), rows[2].dot(v)};
  }
  // The ordinary product: row i is the sum over k of self[i][k] times row k of o.
  constexpr Matrix3 mul(const Matrix3& o) const {
    Matrix3 m;
    for (int i = 0; i < 3; ++i) {
      m.rows[i] = o.rows[0] * rows[i].x + o.rows[1] * rows[i].y + o.rows[2] * rows[i].z;
    }
    return m;
  }
  constexpr Matrix3 operator*(const Matrix3& o) const { return mul(o); }
  constexpr bool operator==(const Matrix3& o) const {
    return rows[0] == o.rows[0] && rows[1] == o.rows[1] && rows[2] == o.rows[2];
  }

  // Rule of Sarrus over the six products. Inline: the polar decomposition
  // asks for it in every iteration of every element's update.
  constexpr double determinant() const {
    const Vector3& a = rows[0];
    const Vector3& b = rows[1];
    const Vector3& c = rows[2];
    return a.x * b.y * c.z + a.y * b.z * c.x + a.z * b.x * c.y - a.z * b.y * c.x - a.x * b.z * c.y -
           a.y * b.x * c.z;
  }
  // None exactly when the determinant is zero (either sign); a NaN
  // determinant gives a matrix of NaN.
  std::optional<Matrix3> inverse() const;
  // The x with self·x = b by Gaussian elimination with partial pivoting;
  // none when a pivot is too small.
  std::optional<Vector3> solve(const Vector3& b) const;
};

constexpr Matrix3 operator*(double s, const Matrix3& m) { return m * s; }

}  // namespace vossic::math

namespace vossic {
using math::Matrix3;
}
