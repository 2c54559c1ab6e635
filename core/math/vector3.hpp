/*
 * Provides the three-component arithmetic used for positions, directions and velocities, with
 * operators working component by component. Lengths are built on the dot product, so both length
 * methods share its formula.
 */
#pragma once

#include <cmath>

namespace vossic::math {

// A three-component vector of f64; same layout as VossicVector3.
struct Vector3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(double s) const { return {x * s, y * s, z * s}; }
  // Divides each component directly instead of multiplying by 1/s, so each result is rounded once.
  constexpr Vector3 operator/(double s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vector3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
  constexpr Vector3& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }
  // Compares with double equality: 0.0 equals −0.0, and a vector holding NaN differs even from
  // itself.
  constexpr bool operator==(const Vector3&) const = default;

  // Component by index 0..2.
  constexpr double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  // Writes through to the stored component; an index other than 0 or 1 selects z.
  constexpr double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  constexpr double dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  // The right-handed cross product.
  constexpr Vector3 cross(const Vector3& o) const {
    // For (1, 0, 0) and (0, 1, 0) only the last term survives, giving (0, 0, 1).
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  constexpr double length_squared() const { return dot(*this); }
  double length() const { return std::sqrt(length_squared()); }
  bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

constexpr Vector3 operator*(double s, const Vector3& v) { return v * s; }

}  // namespace vossic::math

namespace vossic {
using math::Vector3;
}
