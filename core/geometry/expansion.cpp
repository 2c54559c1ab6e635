/*
 * Heap-backed counterpart of the fixed-size expansions: each operation sizes a vector for the
 * worst case, lets the shared arithmetic routines fill it, then shrinks it to the length they
 * return. Operands stay unchanged because results are built in fresh vectors.
 */
#include "core/geometry/expansion_arithmetic.hpp"
#include "core/geometry/predicates.hpp"

namespace vossic::geometry::predicates {

namespace arithmetic = expansion_arithmetic;

Expansion Expansion::from_components(std::span<const double> components) {
  std::vector<double> kept;
  kept.reserve(components.size());
  for (const double c : components) {
    if (c != 0.0) kept.push_back(c);
  }
  return Expansion(std::move(kept));
}

Expansion Expansion::difference(double p, double q) {
  std::vector<double> parts(2);
  // Equal p and q return length 0, so zero becomes the empty list.
  parts.resize(arithmetic::difference(p, q, parts.data()));
  return Expansion(std::move(parts));
}

Expansion Expansion::sum(const Expansion& e, const Expansion& f) {
  std::vector<double> h = e.components_;
  // The room for both operands must exist before the call, because grow writes into h in place
  // without checking its size.
  h.resize(e.components_.size() + f.components_.size());
  h.resize(arithmetic::grow(h.data(), e.components_.size(), f.components_.data(), f.components_.size()));
  return Expansion(std::move(h));
}

Expansion Expansion::product(const Expansion& e, const Expansion& f) {
  const std::size_t ne = e.components_.size();
  // An empty operand makes this size 0, and product then returns 0 before touching either buffer.
  std::vector<double> out(2 * ne * f.components_.size());
  std::vector<double> scaled(2 * ne);
  out.resize(arithmetic::product(e.components_.data(), ne, f.components_.data(), f.components_.size(), out.data(),
                                 scaled.data()));
  return Expansion(std::move(out));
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
  // Zero has no components, and back() on an empty vector is undefined.
  if (components_.empty()) return 0;
  return components_.back() > 0.0 ? 1 : -1;
}

}  // namespace vossic::geometry::predicates
