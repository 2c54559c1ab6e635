#include "core/tools/planar_triangulation/predicates.hpp"

#include <cmath>

namespace vossic::tools::planar_triangulation::predicates {
namespace {

// Relative error bound of the rounded in-circle determinant, with
// eps = 2^-53: (10 + 96 eps) eps.
constexpr double kInCircleBound = 1.1102230246251577e-15;

struct ExpansionPoint {
  Expansion x;
  Expansion y;
};

Expansion lift(const ExpansionPoint& p) {
  return Expansion::sum(Expansion::product(p.x, p.x), Expansion::product(p.y, p.y));
}

Expansion cross(const ExpansionPoint& p, const ExpansionPoint& q) {
  return Expansion::sum(Expansion::product(p.x, q.y), Expansion::product(p.y, q.x).negated());
}

std::int8_t exact_in_circle(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  const ExpansionPoint pa{Expansion::difference(a.x, d.x), Expansion::difference(a.y, d.y)};
  const ExpansionPoint pb{Expansion::difference(b.x, d.x), Expansion::difference(b.y, d.y)};
  const ExpansionPoint pc{Expansion::difference(c.x, d.x), Expansion::difference(c.y, d.y)};
  const Expansion determinant = Expansion::sum(
      Expansion::sum(Expansion::product(lift(pa), cross(pb, pc)), Expansion::product(lift(pb), cross(pc, pa))),
      Expansion::product(lift(pc), cross(pa, pb)));
  return static_cast<std::int8_t>(determinant.sign());
}

}  // namespace

double detail::exact_orientation(Vector2 a, Vector2 b, Vector2 c) {
  const Expansion acx = Expansion::difference(a.x, c.x);
  const Expansion acy = Expansion::difference(a.y, c.y);
  const Expansion bcx = Expansion::difference(b.x, c.x);
  const Expansion bcy = Expansion::difference(b.y, c.y);
  const Expansion left = Expansion::product(acx, bcy);
  const Expansion right = Expansion::product(acy, bcx);
  return Expansion::sum(left, right.negated()).approximation();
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
  const double permanent = ((std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                            (std::fabs(cdxady) + std::fabs(adxcdy)) * blift) +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  const double bound = permanent * kInCircleBound;
  if (determinant > bound) return 1;
  if (-determinant > bound) return -1;
  return exact_in_circle(a, b, c, d);
}

}  // namespace vossic::tools::planar_triangulation::predicates
