#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/tools/tetrahedralize/optimization/line_search.hpp"
#include "core/tools/tetrahedralize/optimization/quasi_newton.hpp"

namespace vossic::tools::tetrahedralize::optimization {
namespace {

// f(x) = Σ wᵢ (xᵢ − cᵢ)² + x0·x1, with a count of evaluations. With `lying`
// set, the reported gradient and slopes point the wrong way, so every step
// the minimiser believes in goes uphill.
class Quadratic final : public ObjectiveFunction {
 public:
  explicit Quadratic(bool lying = false) : lying_(lying) {}

  double value(const Vector3& x) const {
    const Vector3 d = x - centre_;
    return 1.0 * d.x * d.x + 4.0 * d.y * d.y + 9.0 * d.z * d.z + d.x * d.y;
  }
  Vector3 gradient(const Vector3& x) const {
    const Vector3 d = x - centre_;
    const Vector3 g{2.0 * d.x + d.y, 8.0 * d.y + d.x, 18.0 * d.z};
    return lying_ ? -g : g;
  }
  std::pair<double, Vector3> value_and_gradient(const Vector3& x) const override {
    ++evaluations;
    return {value(x), gradient(x)};
  }
  std::pair<double, double> value_and_derivative(const Vector3& x, const Vector3& direction) const override {
    ++evaluations;
    return {value(x), gradient(x).dot(direction)};
  }
  bool gradient_is_negligible(double, double) const override { return false; }

  const Vector3 centre_{0.5, -1.25, 2.0};
  mutable int evaluations = 0;

 private:
  bool lying_;
};

TEST(LineSearch, AnAscentDirectionFailsWithoutEvaluating) {
  const Quadratic f;
  const Vector3 x{1, 1, 1};
  const Vector3 g = f.gradient(x);
  const auto result = line_search::line_search(f, x, g, g, 20, f.value(x));
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(f.evaluations, 0);
  EXPECT_EQ(result.point, x);
  EXPECT_EQ(result.value, f.value(x));
  EXPECT_EQ(result.gradient, g);
}

TEST(LineSearch, ANewtonStepOnAQuadraticIsAcceptedAtOnce) {
  const Quadratic f;
  const Vector3 x{0.5, -1.25, 3.0};  // off only along z, where the curvature is 18
  const auto result = line_search::line_search(f, x, {0, 0, -1}, f.gradient(x), 20, f.value(x));
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(result.point, (Vector3{0.5, -1.25, 2.0}));
  EXPECT_EQ(result.value, 0.0);
}

// The too-long branch takes the least step without the quadratic's two
// divisions only where they would put its minimum at most a tenth of the way:
// values at the exact border (where the curvature is −5 lower_slope / d) and a
// few units in the last place around it, over magnitudes from the smoothing's
// to the flat badness, must never be let through the wrong way.
TEST(LineSearch, TheLeastStepWithoutDivisionsOnlyWhereTheMinimumLiesThere) {
  int shown = 0;
  for (const double lower_value : {0.0, 1.0, 37.5, 1e6}) {
    for (const double lower_slope : {-1e-90, -3e-7, -0.7, -123.0, -4e9}) {
      for (const double d : {1e-40, 1e-6, 0.1, 0.75, 1.0, 30.0}) {
        const double border = lower_value - 4.0 * lower_slope * d;
        for (const double scale : {1.0, 1.0 + 1e-15, 1.0 - 1e-15, 1.0 + 1e-12, 1.0 + 1e-9, 2.0, 1e3, 1e24}) {
          for (const double lower_t : {0.0, 0.3, 7.0}) {
            const double ft = border * scale;
            if (!line_search::minimum_within_least_step(lower_value, lower_slope, ft, d)) continue;
            ++shown;
            // As the line search computes it.
            const double e = (ft - lower_value - lower_slope * d) / (d * d);
            const double minimum = lower_t - 0.5 * lower_slope / e;
            EXPECT_GT(e, 0.0);
            EXPECT_LE(minimum, lower_t + 0.1 * d) << lower_value << " " << lower_slope << " " << d << " " << scale;
          }
        }
      }
    }
  }
  EXPECT_GT(shown, 100);
  // A slope too small to bound the rounding of is left to the divisions.
  EXPECT_FALSE(line_search::minimum_within_least_step(1.0, -1e-200, 1e24, 0.5));
}

TEST(Factorization, ACurvatureThatIsNotPositiveLeavesTheFactorsBitIdentical) {
  quasi_newton::Factorization factors;
  ASSERT_TRUE(factors.update_with({1, 0, 0}, {2, 0.5, 0}));
  ASSERT_TRUE(factors.update_with({0, 1, 0.5}, {0.5, 3, 1}));
  struct Case {
    const char* name;
    Vector3 s, y;
  } cases[] = {{"opposite", {1, 0, 0}, {-1, 0, 0}}, {"orthogonal", {1, 0, 0}, {0, 1, 0}}, {"zero step", {0, 0, 0}, {1, 1, 1}}};
  for (const Case& c : cases) {
    quasi_newton::Factorization copy = factors;
    EXPECT_TRUE(copy.update_with(c.s, c.y)) << c.name;
    EXPECT_EQ(std::memcmp(&copy, &factors, sizeof copy), 0) << c.name;
  }
}

TEST(Factorization, AnUpdateMatchesTheSecantAndSolvesBack) {
  quasi_newton::Factorization factors;
  const Vector3 s{0.3, -0.2, 0.7};
  const Vector3 y{1.1, 0.4, 2.0};
  ASSERT_TRUE(factors.update_with(s, y));
  // BFGS keeps B s = y.
  const Vector3 bs = factors.multiply(s);
  EXPECT_NEAR((bs - y).length(), 0.0, 1e-12);
  const Vector3 v{0.25, -3, 1.5};
  EXPECT_NEAR((factors.multiply(factors.solve(v)) - v).length(), 0.0, 1e-12);
}

TEST(Minimize, AQuadraticIsReachedWithin1e8) {
  const Quadratic f;
  for (const Vector3 start : {Vector3{0, 0, 0}, Vector3{3, 2, -1}, Vector3{-10, 5, 7}}) {
    const Vector3 x = quasi_newton::minimize(f, start, 20, 1.0);
    EXPECT_LT((x - f.centre_).length(), 1e-8) << start.x;
  }
}

TEST(Minimize, AWorseningObjectiveReturnsTheStartPoint) {
  const Quadratic f(true);
  const Vector3 start{1, 2, 3};
  EXPECT_EQ(quasi_newton::minimize(f, start, 20, 1.0), start);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::optimization
