#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iostream>

#include "core/tools/autocage/autocage.hpp"
#include "cage_checks.hpp"

namespace vossic::tools::autocage {
namespace {

// A thin plate of crossing bars: cells of a (3n + 1)² grid are solid where
// a row or column index is a multiple of three, leaving n² square windows
// of 2 × 2; the plate is `thickness` thick. The surface is the quads between
// solid and empty cells, on shared grid corners, outward.
PolygonMesh lattice(int n, double thickness) {
  const int cells = 3 * n + 1;
  const auto solid = [&](int i, int j, int k) {
    return i >= 0 && j >= 0 && k == 0 && i < cells && j < cells && (i % 3 == 0 || j % 3 == 0);
  };
  const auto corner = [&](int i, int j, int k) { return static_cast<std::uint32_t>((k * (cells + 1) + j) * (cells + 1) + i); };
  PolygonMesh mesh;
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j <= cells; ++j) {
      for (int i = 0; i <= cells; ++i) mesh.positions.push_back({double(i), double(j), k * thickness});
    }
  }
  // A cell's corners by bits (x, y, z); each face with its outward step.
  const std::array<std::array<int, 4>, 6> quads{{{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
  const std::array<std::array<int, 3>, 6> steps{{{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}}};
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      if (!solid(i, j, 0)) continue;
      for (int q = 0; q < 6; ++q) {
        if (solid(i + steps[q][0], j + steps[q][1], steps[q][2])) continue;
        mesh.polygon_sizes.push_back(4);
        for (int c : quads[q]) mesh.polygon_vertices.push_back(corner(i + (c & 1), j + ((c >> 1) & 1), (c >> 2) & 1));
      }
    }
  }
  return mesh;
}

struct LatticeCase {
  int windows_per_side;
  double thickness;
  std::int32_t faces;  // the cage's target
};

// The lattice's cage at the case's target, checked closed, free of crossings
// and holding every corner of the lattice.
auto checked_cage(const LatticeCase& c, const PolygonMesh& mesh) {
  AutocageParameters parameters;
  parameters.target_face_count = c.faces;
  const CancelFlag never{0};
  auto cage = autocage(mesh, parameters, never);
  if (cage) {
    EXPECT_EQ(manifold_fault(*cage), "");
    EXPECT_EQ(crossing_pairs(*cage), 0u);
    for (std::uint32_t v : mesh.polygon_vertices) EXPECT_NEAR(winding_number(*cage, mesh.positions[v]), 1.0, 1e-6);
  }
  return cage;
}

// Windows about as wide as the cage's faces, walls far thinner: the front
// meets many small openings it can neither bridge nor pass through.
TEST(Autocage, CagesAThinWalledLattice) {
  const LatticeCase cases[] = {
      {2, 0.25, 300},
      {3, 0.1, 600},
  };
  for (const LatticeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.windows_per_side << " windows a side, " << c.thickness << " thick, "
                                    << c.faces << " faces");
    const PolygonMesh mesh = lattice(c.windows_per_side, c.thickness);
    const auto cage = checked_cage(c, mesh);
    ASSERT_TRUE(cage.has_value()) << to_string(cage.error());
    EXPECT_GT(signed_volume(*cage), 0.0);
    EXPECT_GT(smallest_gap(*cage, mesh), 0.0);
    std::cout << cage->triangles.size() << " faces\n";
  }
}

// Windows narrower than two edge lengths in a thick plate: the cage spans
// them rather than lining them, so each window's centre lies inside it and
// the face count stays near the target.
TEST(Autocage, SpansWindowsNarrowerThanTwoEdges) {
  const LatticeCase cases[] = {
      {2, 3.0, 200},
      {3, 3.0, 300},
      {4, 2.0, 600},
  };
  for (const LatticeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.windows_per_side << " windows a side, " << c.thickness << " thick, "
                                    << c.faces << " faces");
    const PolygonMesh mesh = lattice(c.windows_per_side, c.thickness);
    const auto cage = checked_cage(c, mesh);
    ASSERT_TRUE(cage.has_value()) << to_string(cage.error());
    EXPECT_LE(cage->triangles.size(), static_cast<std::size_t>(1.25 * c.faces));
    for (int j = 0; j < c.windows_per_side; ++j) {
      for (int i = 0; i < c.windows_per_side; ++i) {
        const Vector3 centre{3.0 * i + 2.0, 3.0 * j + 2.0, c.thickness / 2.0};
        EXPECT_NEAR(winding_number(*cage, centre), 1.0, 1e-6) << "window " << i << ", " << j;
      }
    }
  }
}

}  // namespace
}  // namespace vossic::tools::autocage
