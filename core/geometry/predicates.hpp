#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector2.hpp"

namespace vossic::geometry::predicates {

// An exact number held as the unrounded sum of its components: ordered by
// increasing magnitude, each non-overlapping with the next, none zero. The
// empty list is zero, and the last component carries the sign.
class Expansion {
 public:
  Expansion() = default;

  // Keeps the components that are not zero, in their order.
  static Expansion from_components(std::span<const double> components);
  // The exact difference p - q of two doubles: the rounded difference and its
  // rounding error.
  static Expansion difference(double p, double q);
  // The exact sum e + f.
  static Expansion sum(const Expansion& e, const Expansion& f);
  // The exact product e * f.
  static Expansion product(const Expansion& e, const Expansion& f);

  // The same number with the opposite sign.
  Expansion negated() const;
  // The components added one after another from the smallest, starting from
  // negative zero: the exact value rounded, negative zero when empty.
  double approximation() const;
  // -1, 0 or +1: the sign of the last component.
  int sign() const;

  const std::vector<double>& components() const { return components_; }

 private:
  explicit Expansion(std::vector<double> components) : components_(std::move(components)) {}
  std::vector<double> components_;
};

namespace detail {
// The exact determinant, rounded; taken when the filter cannot certify the sign.
double exact_orientation(Vector2 a, Vector2 b, Vector2 c);
// Relative error bound of the rounded orientation determinant, with
// eps = 2^-53: (3 + 16 eps) eps.
inline constexpr double kOrientationBound = 3.3306690738754716e-16;
}  // namespace detail

// Twice the signed area of the triangle a, b, c:
// (a.x - c.x)(b.y - c.y) - (a.y - c.y)(b.x - c.x). Positive when a, b, c turn
// counter-clockwise (y up), negative when clockwise, zero when collinear; the
// sign is exact and the value is the determinant itself (the filtered value,
// or the exact value rounded), since refinement divides by it. Inputs finite.
// Inline: the location walk spends most of its time here.
inline double orientation_value(Vector2 a, Vector2 b, Vector2 c) {
  const double left = (a.x - c.x) * (b.y - c.y);
  const double right = (b.x - c.x) * (a.y - c.y);
  const double determinant = left - right;
  double total;
  if (left > 0.0) {
    if (!(right > 0.0)) return determinant;
    total = left + right;
  } else if (left < 0.0) {
    if (!(right < 0.0)) return determinant;
    total = -left - right;
  } else {
    return determinant;
  }
  if (std::fabs(determinant) >= total * detail::kOrientationBound) return determinant;
  return detail::exact_orientation(a, b, c);
}

// For counter-clockwise a, b, c: +1 when d lies strictly inside their
// circumcircle, -1 strictly outside, 0 on it (reversed for clockwise a, b, c).
// Exact. Inputs finite.
std::int8_t in_circle(Vector2 a, Vector2 b, Vector2 c, Vector2 d);

}  // namespace vossic::geometry::predicates
