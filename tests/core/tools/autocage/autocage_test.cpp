#include "core/tools/autocage/autocage.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

#include "core/tools/autocage/size_estimate.hpp"
#include "cage_checks.hpp"
#include "icosphere.hpp"
#include "torus.hpp"

namespace vossic::tools::autocage {
namespace {

const CancelFlag& never() {
  static const CancelFlag flag{0};
  return flag;
}

// √a / 10 in input units for the default face count: the gap the default
// multiplier asks for.
double requested_gap(const PolygonMesh& mesh) {
  auto input = InputMesh::create(mesh);
  const double scale = input->scale;
  const InputSurface surface = InputSurface::create(std::move(*input), 1.0);
  const double area = estimate(surface).area / 300.0;
  return std::sqrt(area) / 10.0 * scale;
}

struct Fixture {
  const char* name;
  PolygonMesh mesh;
};

TEST(Autocage, EnclosesTheFixturesClosedOutwardAndAtAGap) {
  for (const Fixture& fixture : {Fixture{"icosphere", icosphere(2)}, Fixture{"torus", torus()}}) {
    SCOPED_TRACE(fixture.name);
    const auto cage = autocage(fixture.mesh, AutocageParameters{}, never());
    ASSERT_TRUE(cage.has_value()) << to_string(cage.error());
    EXPECT_EQ(manifold_fault(*cage), "");
    EXPECT_GT(signed_volume(*cage), 0.0);
    EXPECT_EQ(crossing_pairs(*cage), 0u);
    for (const Vector3& p : fixture.mesh.positions) EXPECT_NEAR(winding_number(*cage, p), 1.0, 1e-6);
    const double gap = smallest_gap(*cage, fixture.mesh);
    EXPECT_GT(gap, 0.0);
    EXPECT_GE(cage->triangles.size(), 150u);
    EXPECT_LE(cage->triangles.size(), 600u);
    std::cout << fixture.name << ": " << cage->triangles.size() << " faces, smallest gap "
              << gap / requested_gap(fixture.mesh) << " of sqrt(a)/10\n";
  }
}

}  // namespace
}  // namespace vossic::tools::autocage
