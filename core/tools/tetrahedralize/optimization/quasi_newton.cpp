#include "core/tools/tetrahedralize/optimization/quasi_newton.hpp"

namespace vossic::tools::tetrahedralize::optimization::quasi_newton {
namespace {

using Pair = double __attribute__((vector_size(16)));

// One rank-one change B ← B + α w wᵀ applied to the factors.
bool modify(Factorization& f, double alpha, Vector3 w) {
  double t = 1.0;
  for (int j = 0; j < 3; ++j) {
    const double p = w[j];
    const double next = t + alpha * p * p / f.diagonal[j];
    if (next <= 0.0) return false;
    // β = α p / (dⱼ next) and the new dⱼ = dⱼ next / t in one two-lane
    // division: each lane rounds as the scalar one, and the update waits on
    // one divider pass instead of two.
    const double scaled = f.diagonal[j] * next;
    const Pair quotients = Pair{alpha * p, scaled} / Pair{scaled, t};
    const double beta = quotients[0];
    f.diagonal[j] = quotients[1];
    for (int i = j + 1; i < 3; ++i) {
      w[i] = w[i] - p * f.lower[3 * i + j];
      f.lower[3 * i + j] = f.lower[3 * i + j] + beta * w[i];
    }
    t = next;
  }
  return true;
}

}  // namespace

void Factorization::reset(double d) {
  lower = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  diagonal = {d, d, d};
}

Vector3 Factorization::multiply(const Vector3& x) const {
  // Lᵀ x, then D, then L.
  Vector3 u;
  for (int i = 0; i < 3; ++i) {
    double sum = x[i];
    for (int k = i + 1; k < 3; ++k) sum += lower[3 * k + i] * x[k];
    u[i] = sum * diagonal[i];
  }
  Vector3 result;
  for (int i = 0; i < 3; ++i) {
    double sum = u[i];
    for (int k = 0; k < i; ++k) sum += lower[3 * i + k] * u[k];
    result[i] = sum;
  }
  return result;
}

Vector3 Factorization::solve(const Vector3& x) const {
  Vector3 u;
  for (int i = 0; i < 3; ++i) {
    double sum = x[i];
    for (int k = 0; k < i; ++k) sum -= lower[3 * i + k] * u[k];
    u[i] = sum;
  }
  for (int i = 0; i < 3; ++i) u[i] /= diagonal[i];
  Vector3 result;
  for (int i = 2; i >= 0; --i) {
    double sum = u[i];
    for (int k = i + 1; k < 3; ++k) sum -= lower[3 * k + i] * result[k];
    result[i] = sum;
  }
  return result;
}

bool Factorization::update_with(const Vector3& s, const Vector3& y) {
  const Vector3 z = multiply(s);
  const double a = y.dot(s);
  const double c = s.dot(z);
  if (!(a > 0.0 && c > 0.0)) return true;
  if (!modify(*this, 1.0 / a, y)) return false;
  return modify(*this, -1.0 / c, z);
}

Vector3 minimize(const ObjectiveFunction& objective, const Vector3& x0, unsigned cap, double h) {
  const auto [f0, g0] = objective.value_and_gradient(x0);
  return minimize_from(objective, x0, f0, g0, cap, h);
}

Vector3 minimize_from(const ObjectiveFunction& objective, const Vector3& x0, double f0, const Vector3& g0, unsigned cap,
                      double h) {
  return minimize_from_on(objective, x0, f0, g0, cap, h);
}

}  // namespace vossic::tools::tetrahedralize::optimization::quasi_newton
