#pragma once

namespace vossic::math {

// A two-component vector of f64; same layout as VossicVector2.
struct Vector2 {
  double x = 0.0;
  double y = 0.0;

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(double s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(double s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vector2&) const = default;

  constexpr double dot(Vector2 o) const { return x * o.x + y * o.y; }
  // The z component of the 3D cross product of (x, y, 0) and (o.x, o.y, 0).
  constexpr double cross(Vector2 o) const { return x * o.y - y * o.x; }
  constexpr double length_squared() const { return dot(*this); }
  double length() const;
};

constexpr Vector2 operator*(double s, Vector2 v) { return v * s; }

}  // namespace vossic::math

namespace vossic {
using math::Vector2;
}
