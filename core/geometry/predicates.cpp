/*
 * Decides the in-circle test with rounded arithmetic where an error bound allows, and with stack
 * expansions otherwise. It also holds the exact fallback that the inline orientation test calls
 * when its own filter fails. Both exact paths start again from the input coordinates, so no
 * earlier rounding reaches them.
 */
#include "core/geometry/predicates.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/geometry/expansion_arithmetic.hpp"

namespace vossic::geometry::predicates {
namespace {

namespace arithmetic = expansion_arithmetic;

// Relative error bound of the rounded in-circle determinant, with
// eps = 2^-53: (10 + 96 eps) eps.
constexpr double kInCircleBound = 1.1102230246251577e-15;

using arithmetic::difference;
using arithmetic::Fixed;
using arithmetic::negated;
using arithmetic::product;
using arithmetic::sum;

// A point relative to d, each coordinate an unrounded difference of at most two components.
struct ExactPoint {
  Fixed<2> x;
  Fixed<2> y;
};

Fixed<16> lift(const ExactPoint& p) { return sum(product(p.x, p.x), product(p.y, p.y)); }

Fixed<16> cross(const ExactPoint& p, const ExactPoint& q) {
  return sum(product(p.x, q.y), negated(product(p.y, q.x)));
}

// Lifts and crosses have room for 16 components each, so one product needs 2 · 16 · 16 = 512 and
// the three summed 1536, all on the stack.
std::int8_t exact_in_circle(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  const ExactPoint pa{difference(a.x, d.x), difference(a.y, d.y)};
  const ExactPoint pb{difference(b.x, d.x), difference(b.y, d.y)};
  const ExactPoint pc{difference(c.x, d.x), difference(c.y, d.y)};
  const auto determinant =
      sum(sum(product(lift(pa), cross(pb, pc)), product(lift(pb), cross(pc, pa))), product(lift(pc), cross(pa, pb)));
  return static_cast<std::int8_t>(arithmetic::sign(determinant));
}

}  // namespace

double detail::exact_orientation(Vector2 a, Vector2 b, Vector2 c) {
  // Both factors subtract c, matching the inline filter, so the sign convention is the same.
  const auto left = product(difference(a.x, c.x), difference(b.y, c.y));
  const auto right = product(difference(a.y, c.y), difference(b.x, c.x));
  const auto determinant = sum(left, negated(right));
  // Added from the smallest component up, starting from negative zero, so an
  // exactly zero determinant gives -0.0.
  double total = -0.0;
  for (std::size_t i = 0; i < determinant.n; ++i) total += determinant.c[i];
  return total;
}

std::int8_t in_circle(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  const double adx = a.x - d.x;
  const double ady = a.y - d.y;
  const double bdx = b.x - d.x;
  const double bdy = b.y - d.y;
  const double cdx = c.x - d.x;
  const double cdy = c.y - d.y;

  const double alift = adx * adx + ady * ady;
  const double blift = bdx * bdx + bdy * bdy;
  const double clift = cdx * cdx + cdy * cdy;

  const double bdxcdy = bdx * cdy;
  const double cdxbdy = cdx * bdy;
  const double cdxady = cdx * ady;
  const double adxcdy = adx * cdy;
  const double adxbdy = adx * bdy;
  const double bdxady = bdx * ady;

  const double determinant =
      (alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy)) + clift * (adxbdy - bdxady);
  // The determinant's terms with absolute values, so cancellation cannot shrink the error scale.
  const double permanent = ((std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                            (std::fabs(cdxady) + std::fabs(adxcdy)) * blift) +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  const double bound = permanent * kInCircleBound;
  // For a = (1, 0), b = (0, 1), c = (−1, 0), the point d = (0, 0) gives determinant 2 and returns
  // 1. With d = (0, −1) the terms 4 − 8 + 4 cancel to 0, neither test passes, and the exact path
  // returns 0.
  if (determinant > bound) return 1;
  if (-determinant > bound) return -1;
  return exact_in_circle(a, b, c, d);
}

}  // namespace vossic::geometry::predicates
