#include "core/tools/tetrahedralize/flat_tetrahedra/refill_point.hpp"

#include <cmath>
#include <cstddef>
#include <limits>

#include "core/tools/tetrahedralize/flat_tetrahedra/shapes.hpp"

namespace vossic::tools::tetrahedralize::flat_tetrahedra {
namespace {

// Moves of the compass search for the new point.
constexpr int kSearchMoves = 60;
// Moves of each stage of the ascent towards the deepest point.
constexpr int kAscentMoves = 200;
// Below this exponent std::exp underflows to +0 (its smallest positive
// value is reached near -745.1).
constexpr double kZeroWeightExponent = -746.0;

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
Vector3 deepest_point(const std::vector<Plane>& planes, Vector3 p, double spread) {
  std::vector<double> depths(planes.size());
  // The smoothed minimum at q; its gradient goes into `gradient`.
  const auto smoothed = [&](const Vector3& q, double sharpness, Vector3& gradient) {
    double lowest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < planes.size(); ++i) {
      depths[i] = planes[i].depth(q);
      lowest = std::min(lowest, depths[i]);
    }
    double sum = 0.0;
    Vector3 g{};
    for (std::size_t i = 0; i < planes.size(); ++i) {
      const double exponent = -sharpness * (depths[i] - lowest);
      // Far below the shallowest plane the weight is exactly zero; adding it
      // changes neither sum, so the exponential is skipped.
      if (exponent < kZeroWeightExponent) continue;
      const double w = std::exp(exponent);
      sum += w;
      g = g - planes[i].outward * w;
    }
    gradient = g * (1.0 / sum);
    return lowest - std::log(sum) / sharpness;
  };
  for (double share = 0.05; share > 1e-9; share *= 0.2) {
    const double sharpness = 1.0 / (share * spread);
    double step = share * spread;
    Vector3 gradient{};
    double current = smoothed(p, sharpness, gradient);
    for (int move = 0; move < kAscentMoves && step > 1e-3 * share * spread; ++move) {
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

// The worst shape of the fans from p where it exceeds `bound`; otherwise
// some value not above `bound`, found without judging the remaining fans
// (a trial that cannot beat the best so far needs no exact value). The fan
// at `first`, the last one to stop a trial, is judged first, as neighbouring
// trials tend to fail on the same fan; the minimum does not depend on order.
double worst_shape_above(std::span<const Fan> fans, const Vector3& p, double bound, std::size_t& first) {
  if (fans.empty()) return std::numeric_limits<double>::infinity();
  double worst = std::min(std::numeric_limits<double>::infinity(), shape(fans[first].with(p)));
  if (worst <= bound) return worst;
  for (std::size_t i = 0; i < fans.size(); ++i) {
    if (i == first) continue;
    worst = std::min(worst, shape(fans[i].with(p)));
    if (worst <= bound) {
      first = i;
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
  Vector3 best = starts.front();
  double best_value = -std::numeric_limits<double>::infinity();
  std::size_t first = 0;
  for (const Vector3& s : starts) {
    const double v = worst_shape_above(fans, s, best_value, first);
    if (v > best_value) {
      best = s;
      best_value = v;
    }
  }
  double step = 0.125 * spread;
  for (int move = 0; move < kSearchMoves && step > 0.0; ++move) {
    bool moved = false;
    for (int axis = 0; axis < 3 && !moved; ++axis) {
      for (const double sign : {1.0, -1.0}) {
        Vector3 trial = best;
        trial[axis] += sign * step;
        const double v = worst_shape_above(fans, trial, best_value, first);
        if (v > best_value) {
          best = trial;
          best_value = v;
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
