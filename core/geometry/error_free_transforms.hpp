#pragma once

#include <cmath>

namespace vossic::geometry::error_free {

// Each transform returns a rounded result and the exact error it left out:
// rounded + error equals the exact result.
struct Split {
  double rounded;
  double error;
};

inline Split two_sum(double a, double b) {
  const double x = a + b;
  const double b_virtual = x - a;
  const double a_virtual = x - b_virtual;
  return {x, (b - b_virtual) + (a - a_virtual)};
}

// Valid when |a| >= |b| or a is zero.
inline Split fast_two_sum(double a, double b) {
  const double x = a + b;
  return {x, b - (x - a)};
}

// The library's correctly rounded fused multiply-add gives the product's
// error in one rounding.
inline Split two_product(double a, double b) {
  const double x = a * b;
  return {x, std::fma(a, b, -x)};
}

}  // namespace vossic::geometry::error_free
