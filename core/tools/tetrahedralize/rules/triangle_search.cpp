/*
 * Decides whether a triangle reaches the region inside a set of planes by minimising a penalty
 * over the two coordinates of a point in the triangle. evaluate sums the penalty and its
 * derivatives at one point. search_triangle starts at the centroid, takes Newton steps cut off at
 * the border, slides along an edge it would otherwise cross, and retreats when the penalty does
 * not fall.
 */
#include "core/tools/tetrahedralize/rules/triangle_search.hpp"

#include <cmath>

namespace vossic::tools::tetrahedralize::rules {
namespace {

// The descent aims 1e-4 below each plane, deeper than the -1e-7 that passes as inside. A plane
// value of -5e-5 still adds 2.5e-9 to the penalty but leaves inside true.
constexpr double kSearchMargin = 1e-4;
constexpr double kInsideValue = -1e-7;
constexpr double kPenaltyFound = 1e-9;
constexpr double kStart = 1.0 / 3.0;
constexpr double kInitialBest = 1e10;
// Regularises the 2×2 system of a triangle that only one plane cuts.
constexpr double kDiagonalShift = 1e-10;
constexpr double kBoundMargin = 1e-6;
constexpr double kStallFactor = 100.0;
// After a worse point the search retreats most of the way back.
constexpr double kRetreat = 0.1;
constexpr int kMaxEvaluations = 1000;

struct Penalty {
  double value = 0.0;
  double gs = 0.0, gt = 0.0;
  double hss = 0.0, hst = 0.0, htt = 0.0;
  bool inside = true;
};

Penalty evaluate(std::span<const Plane> cutting, const Vector3& x, const Vector3& e1, const Vector3& e2) {
  Penalty p;
  for (const Plane& plane : cutting) {
    const Vector3 n = plane_normal(plane);
    const double v = plane_value(plane, x);
    if (v > kInsideValue) p.inside = false;
    const double excess = v + kSearchMargin;
    if (excess <= 0.0) continue;
    const double ms = n.dot(e1);
    const double mt = n.dot(e2);
    p.value += excess * excess;
    p.gs += 2.0 * excess * ms;
    p.gt += 2.0 * excess * mt;
    // The excess is linear in s and t, so these products are its square's whole second derivative.
    p.hss += 2.0 * ms * ms;
    p.hst += 2.0 * ms * mt;
    p.htt += 2.0 * mt * mt;
  }
  return p;
}

}  // namespace

ZoneContact search_triangle(std::span<const Plane> cutting, const std::array<Vector3, 3>& q) {
  const Vector3 e1 = q[1] - q[0];
  const Vector3 e2 = q[2] - q[0];
  double s = kStart, t = kStart;
  double previous_s = kStart, previous_t = kStart;
  double best = kInitialBest;
  for (int evaluation = 1; evaluation <= kMaxEvaluations; ++evaluation) {
    if (s < 0.0) s = 0.0;
    if (t < 0.0) t = 0.0;
    if (s + t > 1.0) s = 1.0 - t;
    Penalty p = evaluate(cutting, q[0] + e1 * s + e2 * t, e1, e2);
    if (p.inside) return ZoneContact::Contact;
    // The last accepted point stays the reference, so each failure in a row cuts the step to a
    // tenth: from 0.2, a try at 0.6 becomes 0.24, then 0.204.
    if (p.value >= best) {
      s = kRetreat * s + (1.0 - kRetreat) * previous_s;
      t = kRetreat * t + (1.0 - kRetreat) * previous_t;
      continue;
    }
    if (p.value < kPenaltyFound) return ZoneContact::Contact;
    p.hss += kDiagonalShift;
    p.htt += kDiagonalShift;
    const double det = p.hss * p.htt - p.hst * p.hst;
    double ds = -(p.htt * p.gs - p.hst * p.gt) / det;
    double dt = -(p.hss * p.gt - p.hst * p.gs) / det;
    const bool bound_s = ds <= 0.0 && s <= kBoundMargin;
    const bool bound_t = dt <= 0.0 && t <= kBoundMargin;
    const bool bound_sum = ds + dt >= 0.0 && s + t >= 1.0 - kBoundMargin;
    // Stuck in a corner of the triangle.
    if ((bound_s && (bound_t || bound_sum)) || (bound_t && bound_sum)) return ZoneContact::Clear;
    // On an edge only the move along it is left, a Newton step in one variable; here the direction
    // is (1, -1), which keeps s + t.
    if (bound_sum) {
      const double z = -(p.gs - p.gt) / (p.hss + p.htt - 2.0 * p.hst);
      ds = z;
      dt = -z;
    } else if (bound_t) {
      ds = -p.gs / p.hss;
      dt = 0.0;
    } else if (bound_s) {
      ds = 0.0;
      dt = -p.gt / p.htt;
    }
    if (p.value > kStallFactor * std::sqrt(ds * ds + dt * dt)) return ZoneContact::Clear;
    // Shortens the step to end on the first border it meets: s = 0.2 with ds = -0.4 gives 0.5.
    // Each test uses the lambda so far, so it can only shrink.
    double lambda = 1.0;
    if (!bound_s && s + ds < 0.0) lambda = -s / ds;
    if (!bound_t && t + lambda * dt < 0.0) lambda = -t / dt;
    if (!bound_sum && s + t + lambda * (ds + dt) > 1.0) lambda = (1.0 - s - t) / (ds + dt);
    previous_s = s;
    previous_t = t;
    best = p.value;
    s += lambda * ds;
    t += lambda * dt;
  }
  return ZoneContact::Undecided;
}

}  // namespace vossic::tools::tetrahedralize::rules
