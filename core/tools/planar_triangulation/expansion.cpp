/*
 * Exact arithmetic on values held as a sum of doubles, the components ordered from smallest to
 * largest. Sums and products are built from error-free transforms, which return a rounded result
 * together with its rounding error, so nothing is lost. Results pass through from_components,
 * which drops zeros; an empty list therefore means exactly zero, and the last component gives the
 * sign.
 */
#include "core/tools/planar_triangulation/error_free_transforms.hpp"
#include "core/tools/planar_triangulation/predicates.hpp"

namespace vossic::tools::planar_triangulation::predicates {

using error_free::fast_two_sum;
using error_free::two_product;
using error_free::two_sum;

// Only removes zeros and does not sort, so callers must pass the components smallest first.
Expansion Expansion::from_components(std::span<const double> components) {
  std::vector<double> kept;
  kept.reserve(components.size());
  for (const double c : components) {
    if (c != 0.0) kept.push_back(c);
  }
  return Expansion(std::move(kept));
}

// The rounding error goes before the rounded value: 1 minus 2^-60 rounds to 1 and is kept as
// {-2^-60, 1}.
Expansion Expansion::difference(double p, double q) {
  const auto [x, y] = two_sum(p, -q);
  const double parts[2] = {y, x};
  return from_components(parts);
}

Expansion Expansion::sum(const Expansion& e, const Expansion& f) {
  std::vector<double> h = e.components_;
  std::vector<double> emitted;
  for (const double b : f.components_) {
    emitted.clear();
    emitted.reserve(h.size() + 1);
    // One component of f is carried up through h, leaving the rounding error behind at each step,
    // so a pass lengthens h by at most one.
    double q = b;
    for (const double hj : h) {
      const auto [x, y] = two_sum(q, hj);
      emitted.push_back(y);
      q = x;
    }
    emitted.push_back(q);
    h = from_components(emitted).components_;
  }
  return Expansion(std::move(h));
}

Expansion Expansion::product(const Expansion& e, const Expansion& f) {
  Expansion result;
  // An empty factor is zero, and the loop below reads the first component of e without checking.
  if (e.components_.empty() || f.components_.empty()) return result;
  std::vector<double> emitted;
  for (const double b : f.components_) {
    emitted.clear();
    emitted.reserve(2 * e.components_.size());
    auto [q, first_error] = two_product(e.components_[0], b);
    emitted.push_back(first_error);
    for (std::size_t i = 1; i < e.components_.size(); ++i) {
      const auto [p1, p0] = two_product(e.components_[i], b);
      const auto [s, y] = two_sum(q, p0);
      emitted.push_back(y);
      // The fast form needs its first argument to be the larger in magnitude, which the ascending
      // order of e provides.
      const auto [next_q, y2] = fast_two_sum(p1, s);
      emitted.push_back(y2);
      q = next_q;
    }
    emitted.push_back(q);
    result = sum(result, from_components(emitted));
  }
  return result;
}

Expansion Expansion::negated() const {
  std::vector<double> flipped = components_;
  for (double& c : flipped) c = -c;
  return Expansion(std::move(flipped));
}

double Expansion::approximation() const {
  double total = -0.0;
  for (const double c : components_) total += c;
  return total;
}

int Expansion::sign() const {
  if (components_.empty()) return 0;
  // The last component outweighs all smaller ones together, so its sign is the sign of the whole
  // sum.
  return components_.back() > 0.0 ? 1 : -1;
}

}  // namespace vossic::tools::planar_triangulation::predicates
