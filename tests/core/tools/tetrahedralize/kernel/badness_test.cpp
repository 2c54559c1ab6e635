/*
 * Checks the badness of a tetrahedron's shape, first against known values, then its gradient
 * against numeric differences, and last the mesh-based form against the coordinate-based one. The
 * shapes start from a regular tetrahedron whose corner order gives a negative triple product, the
 * sign the tests treat as valid. Exchanging two corners or flattening the shape gives the fixed
 * value 1e24.
 */
#include "core/tools/tetrahedralize/kernel/badness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/error/internal_fault.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"

namespace vossic::tools::tetrahedralize::badness {
namespace {

using Corners = std::array<Vector3, 4>;

// The regular tetrahedron of the given edge, validly oriented.
Corners regular(double edge) {
  const Corners unit{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0.5, std::sqrt(3.0) / 6, std::sqrt(2.0 / 3.0)},
                     Vector3{0.5, std::sqrt(3.0) / 2, 0}};
  return {unit[0] * edge, unit[1] * edge, unit[2] * edge, unit[3] * edge};
}

// Six times the signed volume. The regular tetrahedron of edge 1 gives -1/√2, about -0.707, and a
// flat one gives 0.
double orientation(const Corners& p) { return (p[1] - p[0]).dot((p[2] - p[0]).cross(p[3] - p[0])); }

TEST(TetrahedronBadness, TableOfShapes) {
  ASSERT_LT(orientation(regular(1)), -1e-9);
  Corners inverted = regular(1);
  // Exchanging two corners flips the sign but keeps every edge length, so only the orientation can
  // cause the 1e24.
  std::swap(inverted[0], inverted[1]);
  const Corners flat{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 1, 0}};
  struct Case {
    const char* name;
    Corners corners;
    double h;
    double expected;
    double tolerance;
  } cases[] = {
      {"regular, no target", regular(1), 0.0, 1.0, 1e-7},
      {"regular at its edge", regular(1), 1.0, 1.0, 1e-7},
      {"regular of edge 2 against 1", regular(2), 1.0, 14.5 * 14.5, 1e-5},
      {"inverted", inverted, 1.0, 1e24, 0.0},
      {"flat", flat, 0.0, 1e24, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(tetrahedron_badness(c.corners, c.h), c.expected, c.tolerance) << c.name;
  // The volume literal leaves the regular tetrahedron just below 1.
  EXPECT_LT(tetrahedron_badness(regular(1), 0.0), 1.0);
  EXPECT_GT(tetrahedron_badness(regular(1), 0.0), 1.0 - 2e-8);
}

TEST(TetrahedronBadnessGradient, MatchesCentralDifferences) {
  std::uint32_t state = 2024;
  // The unsigned state wraps modulo 2^32 and its top 24 bits give a value in [-0.5, 0.5). The
  // fixed seed repeats the same shapes on every run.
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5;
  };
  int checked = 0;
  while (checked < 20) {
    Corners p = regular(1);
    for (Vector3& c : p) c += Vector3{next(), next(), next()} * 0.4;
    // Near-flat or inverted shapes are drawn again without being counted, since differences taken
    // across the jump to 1e24 would mean nothing.
    if (orientation(p) > -0.05) continue;
    ++checked;
    for (const double h : {0.0, 0.8}) {
      for (int k = 0; k < 4; ++k) {
        const BadnessGradient g = tetrahedron_badness_gradient(p, k, h);
        // The reordered corners round differently.
        EXPECT_NEAR(g.value, tetrahedron_badness(p, h), 1e-12 * g.value);
        for (int axis = 0; axis < 3; ++axis) {
          const double step = 1e-6;
          Corners plus = p;
          Corners minus = p;
          plus[k][axis] += step;
          minus[k][axis] -= step;
          const double numeric = (tetrahedron_badness(plus, h) - tetrahedron_badness(minus, h)) / (2 * step);
          // The tolerance is relative for slopes above 1 and absolute below, so slopes near zero
          // do not demand impossible precision.
          EXPECT_NEAR(g.gradient[axis], numeric, 1e-5 * std::max(1.0, std::fabs(numeric))) << k << " " << axis;
        }
      }
    }
  }
}

TEST(TetrahedronBadnessGradient, VanishesAtTheRegularTargetAndForFlatShapes) {
  for (int k = 0; k < 4; ++k) {
    // Edge and target are both 2, so the shape is already the best one and moving any corner gains
    // nothing to first order.
    const BadnessGradient g = tetrahedron_badness_gradient(regular(2), k, 2.0);
    EXPECT_LT(g.gradient.length(), 1e-6) << k;
    const Corners flat{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{1, 1, 0}};
    const BadnessGradient f = tetrahedron_badness_gradient(flat, k, 1.0);
    EXPECT_EQ(f.value, 1e24);
    EXPECT_EQ(f.gradient, (Vector3{0, 0, 0}));
  }
}

TEST(ElementBadness, ReadsMeshPointsAndChecksNumbers) {
  const auto corners = test_fixtures::tetrahedron_corners();
  const Mesh mesh = test_fixtures::mesh_with_points({corners.begin(), corners.end()});
  EXPECT_EQ(element_badness(mesh, {1, 2, 3, 4}, 0.5), tetrahedron_badness(corners, 0.5));
  // Point numbers start at 1, so with four points both 5 and 0 must fault.
  EXPECT_THROW(element_badness(mesh, {1, 2, 3, 5}, 0.5), error::InternalFault);
  EXPECT_THROW(element_badness(mesh, {0, 2, 3, 4}, 0.5), error::InternalFault);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::badness
