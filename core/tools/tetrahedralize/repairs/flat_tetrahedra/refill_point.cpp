#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/refill_point.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>

#include "core/tools/tetrahedralize/kernel/geometry/shapes.hpp"
#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/fan_shape.hpp"

namespace vossic::tools::tetrahedralize::flat_tetrahedra {
namespace {

// Moves of the compass search for the new point.
constexpr int kSearchMoves = 60;
// Fans judged first on a start: those that stopped the latest starts.
constexpr std::size_t kStartStoppers = 4;
// Moves of each stage of the ascent towards the deepest point.
constexpr int kAscentMoves = 200;
// A stage ends early once this many moves raise its smoothed minimum by less
// than this share of its width: in a thin hole the ascent zigzags across the
// valley for its whole budget while gaining next to nothing, and the next,
// sharper stage and the compass search place the point anyway.
constexpr int kProgressMoves = 10;
constexpr double kProgressShare = 1e-2;
// Below this exponent std::exp underflows to +0 (its smallest positive
// value is reached near -745.1).
constexpr double kZeroWeightExponent = -746.0;

// Weights below e^-36 (about 2^-52) are checked against the sums so far.
constexpr double kSmallWeightExponent = -36.0;

// Whether the weight e^exponent (at least e^-746), added to `sum` and, times
// a unit normal, taken from each coordinate of `gradient`, leaves them all as
// they are. With k the exponent's binary logarithm rounded up, plus one, the
// weight is below 2^(k-1) with room for every rounding, so each change is
// below 2^k; at magnitudes of at least 2^(k+54) neighbouring doubles are at
// least 2^(k+1) apart, so every addition rounds back. Never where one of
// them is zero or not a number.
bool adds_nothing(double exponent, double sum, const Vector3& gradient) {
  const int k = static_cast<int>(exponent * std::numbers::log2e) + 1;
  const double floor = std::bit_cast<double>(static_cast<std::uint64_t>(k + 54 + 1023) << 52);
  return sum >= floor && std::fabs(gradient.x) >= floor && std::fabs(gradient.y) >= floor &&
         std::fabs(gradient.z) >= floor;
}

// A face's plane: the depth of a point is its distance from the plane,
// positive on the side from which the face's fan is validly oriented.
struct Plane {
  Vector3 anchor;
  Vector3 outward;  // unit
  double depth(const Vector3& p) const { return (anchor - p).dot(outward); }
};

std::vector<Plane> planes_of(std::span<const Fan> fans, double spread) {
  std::vector<Plane> planes;
  for (const Fan& f : fans) {
    const Vector3& a = f.corners[(f.replaced + 1) % 4];
    const Vector3 n = (f.corners[(f.replaced + 2) % 4] - a).cross(f.corners[(f.replaced + 3) % 4] - a);
    const double length = n.length();
    if (!(length > 0.0)) continue;
    Vector3 unit = n * (1.0 / length);
    // The orientation value grows outward; probed a hole's width away.
    if (value(f.with(a + unit * spread)) < 0.0) unit = unit * -1.0;
    planes.push_back({a, unit});
  }
  return planes;
}

// The point farthest inside every plane, by gradient ascent on a smoothed
// minimum of the depths (concave, so the ascent cannot stall short of the
// kernel of the hole when it has one), sharpened in stages.
//
// Once sharp, the minimum weighs only the few planes near the shallowest:
// the rest are far enough below it that their weights underflow to zero. So
// each evaluation reads only the planes that can be near the shallowest
// anywhere within a ball around a reference point (every plane was measured
// there); a trial outside the ball measures every plane again and becomes the
// new reference. A depth moves by at most the distance moved (unit normals),
// and the bounds below leave room for the rounding of every depth, so the
// planes passed over provably are neither the shallowest nor weighed: the
// result is the one of reading every plane.
Vector3 deepest_point(const std::vector<Plane>& planes, Vector3 p, double spread) {
  // The depths of the planes an evaluation reads (every plane, or those
  // near the shallowest in the ball, copied in order so that the loops run
  // straight through them).
  std::vector<double> depths(planes.size());
  std::vector<Plane> near;
  near.reserve(planes.size());
  Vector3 reference{};
  double radius = -1.0;  // no ball yet
  double near_reach = 0.0;
  // Measures every plane at q, which becomes the reference of a new ball.
  const auto measure_all = [&](const Vector3& q, double reach) {
    double lowest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < planes.size(); ++i) {
      depths[i] = planes[i].depth(q);
      lowest = std::min(lowest, depths[i]);
    }
    // A quarter of the reach: most trials of a stage stay inside.
    reference = q;
    radius = 0.25 * reach;
    near_reach = reach;
    // The rounding of a depth anywhere in the ball is within a few units of
    // the last place of the coordinates' distances; this bound is far above.
    double distances = 0.0;
    for (const Plane& plane : planes) {
      const Vector3 d = plane.anchor - q;
      distances = std::max(distances, std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z));
    }
    const double rounding = 1e-12 * (distances + 2.0 * radius);
    // Within the ball a depth falls by at most the distance moved (a little
    // more for the normals' rounding) and the shallowest rises as much.
    const double bound = reach * (1.0 + 1e-6) + 2.0 * radius * (1.0 + 1e-9) + 4.0 * rounding;
    if (!std::isfinite(lowest) || !std::isfinite(bound)) radius = -1.0;
    near.clear();
    for (std::size_t i = 0; i < planes.size(); ++i) {
      if (!(depths[i] - lowest > bound)) near.push_back(planes[i]);
    }
    return lowest;
  };
  // The smoothed minimum at q; its gradient goes into `gradient`.
  const auto smoothed = [&](const Vector3& q, double sharpness, Vector3& gradient) {
    // Depths further above the shallowest than this weigh exactly zero.
    const double reach = -kZeroWeightExponent / sharpness;
    const Vector3 offset = q - reference;
    const bool inside = std::fabs(offset.x) + std::fabs(offset.y) + std::fabs(offset.z) <= radius && reach <= near_reach;
    double lowest = std::numeric_limits<double>::infinity();
    const std::vector<Plane>& chosen = inside ? near : planes;
    if (inside) {
      for (std::size_t k = 0; k < near.size(); ++k) {
        depths[k] = near[k].depth(q);
        lowest = std::min(lowest, depths[k]);
      }
    } else {
      lowest = measure_all(q, reach);
    }
    double sum = 0.0;
    Vector3 g{};
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      const double exponent = -sharpness * (depths[k] - lowest);
      // Far below the shallowest plane the weight is exactly zero; adding it
      // changes neither sum, so the exponential is skipped.
      if (exponent < kZeroWeightExponent) continue;
      if (exponent < kSmallWeightExponent && adds_nothing(exponent, sum, g)) continue;
      const double w = std::exp(exponent);
      sum += w;
      g = g - chosen[k].outward * w;
    }
    gradient = g * (1.0 / sum);
    return lowest - std::log(sum) / sharpness;
  };
  for (double share = 0.05; share > 1e-9; share *= 0.2) {
    const double sharpness = 1.0 / (share * spread);
    double step = share * spread;
    // A sharper stage weighs fewer planes: a new ball at its start.
    radius = -1.0;
    Vector3 gradient{};
    double current = smoothed(p, sharpness, gradient);
    double progress_from = current;
    for (int move = 0; move < kAscentMoves && step > 1e-3 * share * spread; ++move) {
      if (move % kProgressMoves == 0) {
        if (move > 0 && current - progress_from <= kProgressShare * share * spread) break;
        progress_from = current;
      }
      const Vector3 trial = p + gradient * step;
      // The trial's gradient is kept for when the trial is taken.
      Vector3 trial_gradient{};
      const double next = smoothed(trial, sharpness, trial_gradient);
      if (next > current) {
        p = trial;
        current = next;
        gradient = trial_gradient;
        step *= 1.5;
      } else {
        step *= 0.5;
      }
    }
  }
  return p;
}

// Fans that stopped the latest trials of a kind, newest first.
template <std::size_t N>
using Stoppers = std::array<std::size_t, N>;

// The worst shape of the fans from p where it exceeds `bound`; otherwise
// some value not above `bound`, found without judging the remaining fans
// (a trial that cannot beat the best so far needs no exact value). The fans
// that stopped the latest trials of its kind are judged first, as nearby
// trials tend to fail on the same fans; the minimum does not depend on
// order, so a fan whose bound near its last judgement shows it above the
// worst so far is passed over. `move` bounds the distance from p to the
// search's best point, `call` numbers the judgements.
template <std::size_t N>
double worst_shape_above(std::span<FanShape> fans, const Vector3& p, double move, double bound, Stoppers<N>& stoppers,
                         unsigned call) {
  double worst = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < N; ++k) {
    FanShape& fan = fans[stoppers[k]];
    if (fan.judged_in() == call) continue;
    worst = std::min(worst, fan.judge(p, move, call));
    if (worst <= bound) {
      std::rotate(stoppers.begin(), stoppers.begin() + static_cast<std::ptrdiff_t>(k),
                  stoppers.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      return worst;
    }
  }
  for (std::size_t i = 0; i < fans.size(); ++i) {
    if (fans[i].judged_in() == call) continue;
    const double least = fans[i].least_within(move);
    if (least > 0.0 && least > worst) continue;
    worst = std::min(worst, fans[i].judge(p, move, call));
    if (worst <= bound) {
      std::copy_backward(stoppers.begin(), stoppers.end() - 1, stoppers.end());
      stoppers[0] = i;
      break;
    }
  }
  return worst;
}

}  // namespace

double worst_shape(std::span<const Fan> fans, const Vector3& p) {
  double worst = std::numeric_limits<double>::infinity();
  for (const Fan& f : fans) worst = std::min(worst, shape(f.with(p)));
  return worst;
}

Vector3 refill_point(std::span<const Fan> fans, std::vector<Vector3> starts, const Vector3& centre, double spread) {
  starts.push_back(deepest_point(planes_of(fans, spread), centre, spread));
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (fans.empty()) return starts.front();
  std::vector<FanShape> shapes(fans.begin(), fans.end());
  unsigned call = 0;
  // The starts lie far apart: several fans stop them in turn.
  Stoppers<kStartStoppers> first{};
  for (std::size_t k = 0; k < first.size(); ++k) first[k] = std::min(k, fans.size() - 1);
  // The deepest point, judged first, is most often the best start: the others
  // need an exact value only where they reach its value (the first start of
  // the best value wins a tie).
  const double deepest = worst_shape_above(shapes, starts.back(), kInfinity, -kInfinity, first, ++call);
  const double below_deepest = std::nextafter(deepest, -kInfinity);
  Vector3 best = starts.front();
  double best_value = -kInfinity;
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    const double v =
        worst_shape_above(shapes, starts[k], kInfinity, std::max(best_value, below_deepest), first, ++call);
    if (v > best_value) {
      best = starts[k];
      best_value = v;
    }
  }
  if (deepest > best_value) {
    best = starts.back();
    best_value = deepest;
  }
  // Judged at starts far apart, the fans have no bound of use to the search.
  for (FanShape& s : shapes) s.forget();
  // A trial along each axis and way has fans of its own that stop it.
  std::array<Stoppers<1>, 6> stoppers{};
  for (Stoppers<1>& s : stoppers) s[0] = first[0];
  double step = 0.125 * spread;
  for (int move = 0; move < kSearchMoves && step > 0.0; ++move) {
    bool moved = false;
    for (int axis = 0; axis < 3 && !moved; ++axis) {
      for (const double sign : {1.0, -1.0}) {
        Vector3 trial = best;
        trial[axis] += sign * step;
        // The trial lies off the best point along one axis only.
        const double gap = std::fabs(trial[axis] - best[axis]);
        const double v =
            worst_shape_above(shapes, trial, gap, best_value, stoppers[2 * axis + (sign > 0.0 ? 0 : 1)], ++call);
        if (v > best_value) {
          best = trial;
          best_value = v;
          for (FanShape& s : shapes) s.best_moved(gap, call);
          moved = true;
          break;
        }
      }
    }
    if (!moved) step *= 0.5;
  }
  return best;
}

}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
