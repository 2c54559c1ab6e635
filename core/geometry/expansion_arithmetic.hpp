#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/geometry/error_free_transforms.hpp"

// Expansion arithmetic on caller-owned buffers, so the exact predicates
// can run on the stack without allocating. Components are ordered by
// increasing magnitude, non-overlapping, none zero (zeros are dropped as
// they are produced).
namespace vossic::geometry::expansion_arithmetic {

// h += f, in place: for each component of f in turn, it is carried through
// h from the smallest component up, keeping every non-zero error. Safe in
// place because each error is written at or below the index just read.
// h needs room for n + nf components; returns the new length.
inline std::size_t grow(double* h, std::size_t n, const double* f, std::size_t nf) {
  for (std::size_t i = 0; i < nf; ++i) {
    double q = f[i];
    std::size_t k = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const auto [x, y] = error_free::two_sum(q, h[j]);
      if (y != 0.0) h[k++] = y;
      q = x;
    }
    if (q != 0.0) h[k++] = q;
    n = k;
  }
  return n;
}

// out = e * f: e scaled by each component of f in turn (into `scaled`,
// room for 2 ne), each added to the result. out needs room for 2 ne nf.
inline std::size_t product(const double* e, std::size_t ne, const double* f, std::size_t nf, double* out,
                           double* scaled) {
  if (ne == 0 || nf == 0) return 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < nf; ++i) {
    const double b = f[i];
    std::size_t k = 0;
    auto [q, first_error] = error_free::two_product(e[0], b);
    if (first_error != 0.0) scaled[k++] = first_error;
    for (std::size_t j = 1; j < ne; ++j) {
      const auto [p1, p0] = error_free::two_product(e[j], b);
      const auto [s, y] = error_free::two_sum(q, p0);
      if (y != 0.0) scaled[k++] = y;
      const auto [next_q, y2] = error_free::fast_two_sum(p1, s);
      if (y2 != 0.0) scaled[k++] = y2;
      q = next_q;
    }
    if (q != 0.0) scaled[k++] = q;
    n = grow(out, n, scaled, k);
  }
  return n;
}

// The exact difference p - q: its rounding error, then the rounded value.
inline std::size_t difference(double p, double q, double* out) {
  const auto [x, y] = error_free::two_sum(p, -q);
  std::size_t n = 0;
  if (y != 0.0) out[n++] = y;
  if (x != 0.0) out[n++] = x;
  return n;
}

// An expansion on the stack, with room for N components: the exact paths
// run often on near-degenerate input and must not allocate each time. The
// room each operation needs follows from its operands', so it never runs out.
template <std::size_t N>
struct Fixed {
  std::array<double, N> c;
  std::size_t n = 0;
};

inline Fixed<2> difference(double p, double q) {
  Fixed<2> r;
  r.n = difference(p, q, r.c.data());
  return r;
}

template <std::size_t A, std::size_t B>
Fixed<2 * A * B> product(const Fixed<A>& e, const Fixed<B>& f) {
  Fixed<2 * A * B> r;
  std::array<double, 2 * A> scaled;
  r.n = product(e.c.data(), e.n, f.c.data(), f.n, r.c.data(), scaled.data());
  return r;
}

template <std::size_t A, std::size_t B>
Fixed<A + B> sum(const Fixed<A>& e, const Fixed<B>& f) {
  Fixed<A + B> r;
  std::copy_n(e.c.begin(), e.n, r.c.begin());
  r.n = grow(r.c.data(), e.n, f.c.data(), f.n);
  return r;
}

template <std::size_t A>
Fixed<A> negated(Fixed<A> e) {
  for (std::size_t i = 0; i < e.n; ++i) e.c[i] = -e.c[i];
  return e;
}

// The largest component carries the sign of the whole.
template <std::size_t A>
int sign(const Fixed<A>& e) {
  if (e.n == 0) return 0;
  return e.c[e.n - 1] > 0.0 ? 1 : -1;
}

}  // namespace vossic::geometry::expansion_arithmetic
