/*
 * Decides geometric signs exactly, as long as no intermediate value overflows or underflows.
 * in_circle first evaluates its determinant in plain doubles and trusts the sign only when it
 * clears an error bound; otherwise exact_in_circle repeats the work with expansions.
 * exact_orientation goes straight to expansions and returns a value, not just a sign. Capacities
 * are worked out in the template types, so an operation's result type has room for its longest
 * possible outcome.
 */
#include "core/tools/planar_triangulation/predicates.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/tools/planar_triangulation/expansion_arithmetic.hpp"

namespace vossic::tools::planar_triangulation::predicates {
namespace {

namespace arithmetic = expansion_arithmetic;

// Relative error bound of the rounded in-circle determinant, with
// eps = 2^-53: (10 + 96 eps) eps.
constexpr double kInCircleBound = 1.1102230246251577e-15;

// An expansion on the stack, with room for N components: the exact paths
// run often on near-degenerate input (points on a circle) and must not
// allocate each time.
template <std::size_t N>
struct Fixed {
  // Only the first n entries are set and the rest are uninitialised, so loops must stop at n.
  std::array<double, N> c;
  std::size_t n = 0;
};

Fixed<2> difference(double p, double q) {
  Fixed<2> r;
  r.n = arithmetic::difference(p, q, r.c.data());
  return r;
}

// Scaling e by one component of f gives up to 2A components, and B such rows give 2AB; scaled is
// the workspace for one row. Two differences of size 2 need room for 8.
template <std::size_t A, std::size_t B>
Fixed<2 * A * B> product(const Fixed<A>& e, const Fixed<B>& f) {
  Fixed<2 * A * B> r;
  std::array<double, 2 * A> scaled;
  r.n = arithmetic::product(e.c.data(), e.n, f.c.data(), f.n, r.c.data(), scaled.data());
  return r;
}

template <std::size_t A, std::size_t B>
Fixed<A + B> sum(const Fixed<A>& e, const Fixed<B>& f) {
  Fixed<A + B> r;
  // grow works in place, so e is copied into the result first and f is then added to it.
  std::copy_n(e.c.begin(), e.n, r.c.begin());
  r.n = arithmetic::grow(r.c.data(), e.n, f.c.data(), f.n);
  return r;
}

template <std::size_t A>
Fixed<A> negated(Fixed<A> e) {
  for (std::size_t i = 0; i < e.n; ++i) e.c[i] = -e.c[i];
  return e;
}

// A point relative to d, with each coordinate difference held exactly in at most two components.
struct ExactPoint {
  Fixed<2> x;
  Fixed<2> y;
};

Fixed<16> lift(const ExactPoint& p) { return sum(product(p.x, p.x), product(p.y, p.y)); }

Fixed<16> cross(const ExactPoint& p, const ExactPoint& q) {
  return sum(product(p.x, q.y), negated(product(p.y, q.x)));
}

std::int8_t exact_in_circle(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  const ExactPoint pa{difference(a.x, d.x), difference(a.y, d.y)};
  const ExactPoint pb{difference(b.x, d.x), difference(b.y, d.y)};
  const ExactPoint pc{difference(c.x, d.x), difference(c.y, d.y)};
  // A lift and a cross hold up to 16 components each, so a product needs room for 512 and the sum
  // of three for 1536.
  const auto determinant =
      sum(sum(product(lift(pa), cross(pb, pc)), product(lift(pb), cross(pc, pa))), product(lift(pc), cross(pa, pb)));
  if (determinant.n == 0) return 0;
  return determinant.c[determinant.n - 1] > 0.0 ? 1 : -1;
}

}  // namespace

double detail::exact_orientation(Vector2 a, Vector2 b, Vector2 c) {
  // The sign is positive when a, b, c turn counterclockwise with y up: (0,0), (1,0), (0,1) give 0
  // - (-1) = 1.
  const auto left = product(difference(a.x, c.x), difference(b.y, c.y));
  const auto right = product(difference(a.y, c.y), difference(b.x, c.x));
  const auto determinant = sum(left, negated(right));
  // Added from the smallest component up, starting from negative zero, so an
  // exactly zero determinant gives -0.0.
  double total = -0.0;
  for (std::size_t i = 0; i < determinant.n; ++i) total += determinant.c[i];
  return total;
}

// For a, b, c counterclockwise, 1 means d lies inside their circle, -1 outside and 0 on it;
// clockwise order swaps the signs. With (1,0), (0,1), (-1,0) and d at the origin, the determinant
// is 2.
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
  // The same terms with absolute values, so cancellation cannot shrink it; the possible rounding
  // error is proportional to this size.
  const double permanent = ((std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                            (std::fabs(cdxady) + std::fabs(adxcdy)) * blift) +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  const double bound = permanent * kInCircleBound;
  // The comparisons are strict, so when determinant and bound are both 0 the exact path decides.
  if (determinant > bound) return 1;
  if (-determinant > bound) return -1;
  return exact_in_circle(a, b, c, d);
}

}  // namespace vossic::tools::planar_triangulation::predicates
