#include <algorithm>
#include <cmath>

#include "core/math/total_order.hpp"
#include "core/tools/kernels/triangulate/conforming.hpp"

namespace vossic::tools::triangulate::conforming {

namespace {

// The smaller of two gaps; a NaN gap gives way to the other.
double smaller_gap(double before, double after) {
  if (std::isnan(before)) return after;
  if (std::isnan(after)) return before;
  return std::min(before, after);
}

// The index of the distance nearest `target`: the first on a tie, and a NaN
// difference never beats a number. Distances are not empty.
std::size_t nearest(std::span<const EdgePoint> side, double target) {
  std::size_t best = 0;
  double best_difference = std::fabs(side[0].first - target);
  for (std::size_t k = 1; k < side.size(); ++k) {
    const double difference = std::fabs(side[k].first - target);
    if (difference < best_difference || (std::isnan(best_difference) && !std::isnan(difference))) {
      best = k;
      best_difference = difference;
    }
  }
  return best;
}

void sort_by_distance_from_a(std::vector<EdgePoint>& side) {
  std::ranges::stable_sort(side, math::total_order_less, &EdgePoint::first);
}

}  // namespace

std::vector<double> tolerances(std::span<const EdgePoint> sorted_side) {
  const std::size_t n = sorted_side.size();
  std::vector<double> result;
  result.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double before = i > 0 ? sorted_side[i].first - sorted_side[i - 1].first : sorted_side[i].first;
    const double after = i + 1 < n ? sorted_side[i + 1].first - sorted_side[i].first : sorted_side[i].second;
    result.push_back(0.5 * smaller_gap(before, after));
  }
  return result;
}

std::vector<double> edge_parameters(std::vector<EdgePoint> side0, std::vector<EdgePoint> side1) {
  sort_by_distance_from_a(side0);
  sort_by_distance_from_a(side1);
  std::vector<double> result;
  result.reserve(side0.size() + side1.size());
  for (const EdgePoint& point : side0) result.push_back(point.first);
  if (!side1.empty()) {
    const std::vector<double> tolerance0 = tolerances(side0);
    const std::vector<double> tolerance1 = tolerances(side1);
    std::vector<bool> consumed(side1.size(), false);
    for (std::size_t i = 0; i < side0.size(); ++i) {
      const double a = side0[i].first;
      const std::size_t j = nearest(side1, a);
      const double b = side1[j].first;
      // Only mutual nearest points closer than both their tolerances are one
      // point seen from two sides.
      if (nearest(side0, b) != i) continue;
      const double gap = std::fabs(a - b);
      if (!(gap < tolerance0[i] && gap < tolerance1[j])) continue;
      result[i] = (a * tolerance1[j] + b * tolerance0[i]) / (tolerance0[i] + tolerance1[j]);
      consumed[j] = true;
    }
    for (std::size_t j = 0; j < side1.size(); ++j) {
      if (!consumed[j]) result.push_back(side1[j].first);
    }
  }
  std::ranges::stable_sort(result, math::total_order_less);
  return result;
}

}  // namespace vossic::tools::triangulate::conforming
