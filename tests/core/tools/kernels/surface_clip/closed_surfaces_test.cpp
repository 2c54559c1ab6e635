#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/tools/kernels/surface_clip/piece_clip.hpp"
#include "tests/core/tools/kernels/surface_clip/clip_fixtures.hpp"

namespace vossic::tools::surface_clip {
namespace {

// n^3 cubes of side 1/n, each cut into six tetrahedra around its main
// diagonal, so that neighbouring cubes share their face diagonals.
TetrahedralMesh cube_grid(int n) {
  TetrahedralMesh mesh;
  auto node = [n](int x, int y, int z) { return static_cast<std::uint32_t>(x + (n + 1) * (y + (n + 1) * z)); };
  for (int z = 0; z <= n; ++z) {
    for (int y = 0; y <= n; ++y) {
      for (int x = 0; x <= n; ++x) mesh.positions.push_back({double(x) / n, double(y) / n, double(z) / n});
    }
  }
  // Paths from corner 0 to corner 7 of the cube, one axis at a time.
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int z = 0; z < n; ++z) {
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        for (const auto& order : orders) {
          int c[3] = {x, y, z};
          std::array<std::uint32_t, 4> t;
          t[0] = node(c[0], c[1], c[2]);
          for (int s = 0; s < 3; ++s) {
            ++c[order[s]];
            t[s + 1] = node(c[0], c[1], c[2]);
          }
          mesh.tetrahedrons.push_back(t);
        }
      }
    }
  }
  testing::orient_validly(mesh);
  return mesh;
}

// A closed latitude-longitude sphere: triangle fans at the poles, quads
// between.
SurfaceMesh sphere(const Vector3& centre, double radius, int rings, int segments) {
  std::vector<Vector3> p = {centre + Vector3{0, 0, radius}, centre - Vector3{0, 0, radius}};
  for (int r = 1; r < rings; ++r) {
    const double polar = 3.141592653589793 * r / rings;
    for (int s = 0; s < segments; ++s) {
      const double azimuth = 6.283185307179586 * s / segments;
      p.push_back(centre + Vector3{std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth),
                                   std::cos(polar)} * radius);
    }
  }
  auto ring = [segments](int r, int s) { return static_cast<std::uint32_t>(2 + (r - 1) * segments + (s % segments)); };
  std::vector<std::vector<std::uint32_t>> polygons;
  for (int s = 0; s < segments; ++s) {
    polygons.push_back({0, ring(1, s), ring(1, s + 1)});
    polygons.push_back({1, ring(rings - 1, s + 1), ring(rings - 1, s)});
    for (int r = 1; r + 1 < rings; ++r) polygons.push_back({ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), ring(r, s + 1)});
  }
  return testing::surface_of(std::move(p), polygons, 0);
}

struct Outcome {
  int faces = 0;   // shared faces with a frame
  int failed = 0;  // refused by the planar kernel
  int open_tetrahedra = 0;
};

// Clips the surface, closes it, and checks every tetrahedron's share for
// closure with edges keyed by the bits of their ends.
Outcome clip_and_check(const TetrahedralMesh& mesh, const SurfaceMesh& surface) {
  Preparation preparation = testing::prepare(mesh, surface);
  Outcome outcome;
  {
    const PieceClip pieces = clip_pieces(preparation.locator, preparation.face_neighbours, preparation.input_polygons);
    for (std::size_t t = 0; t < preparation.face_neighbours.size(); ++t) {
      for (std::uint32_t f = 0; f < 4; ++f) {
        if (!preparation.face_neighbours[t][f]) continue;
        const auto& corners = preparation.locator.corners()[t];
        const auto frame = FaceFrame::make(corners, f);
        if (!frame) continue;
        ++outcome.faces;
        if (!triangulate_face(face_graph(corners, f, pieces.cut_segments[4 * t + f]), *frame)) ++outcome.failed;
      }
    }
  }
  const ClippedSurface out = std::move(preparation).clip_with_inner_faces();
  using Edge = std::pair<PositionBits, PositionBits>;
  std::map<std::uint32_t, std::map<Edge, int>> edges;
  std::size_t k = 0;
  for (std::uint32_t size : out.polygon_sizes) {
    const std::uint32_t t = out.flags[k] & corner_flags::tetrahedron_mask;
    for (std::uint32_t i = 0; i < size; ++i) {
      const Vector3& a = out.corners[k + i].position;
      const Vector3& b = out.corners[k + (i + 1) % size].position;
      ++edges[t][{position_bits(a), position_bits(b)}];
    }
    k += size;
  }
  for (const auto& [t, counts] : edges) {
    for (const auto& [edge, count] : counts) {
      const auto reverse = counts.find({edge.second, edge.first});
      if (reverse == counts.end() || reverse->second != count) {
        ++outcome.open_tetrahedra;
        break;
      }
    }
  }
  return outcome;
}

// Every tetrahedron's share of a closed surface, with its inner faces, is
// closed, and the planar kernel accepts every face graph: generic positions,
// and surfaces through nodes, edges and faces of the mesh, which exercise the
// snap and the plane masks.
TEST(ClosedSurfaces, EveryTetrahedronShareIsClosedAndNoFaceIsRefused) {
  struct Case {
    const char* name;
    TetrahedralMesh mesh;
    SurfaceMesh surface;
  };
  const Case cases[] = {
      {"octahedron off the centre of a twelve-tetrahedron cube", testing::twelve_tetrahedra_cube(),
       testing::octahedron({0.513, 0.479, 0.507}, 0.35)},
      {"octahedron at the exact centre of a twelve-tetrahedron cube", testing::twelve_tetrahedra_cube(),
       testing::octahedron({0.5, 0.5, 0.5}, 0.35)},
      {"sphere in a grid of 4^3 cubes", cube_grid(4), sphere({0.503, 0.497, 0.511}, 0.37, 9, 14)},
      {"octahedron with its corners on grid nodes", cube_grid(4), testing::octahedron({0.5, 0.5, 0.5}, 0.25)},
      {"sphere centred on a grid node", cube_grid(4), sphere({0.5, 0.5, 0.5}, 0.375, 8, 16)},
  };
  for (const Case& c : cases) {
    const Outcome outcome = clip_and_check(c.mesh, c.surface);
    EXPECT_GT(outcome.faces, 0) << c.name;
    EXPECT_EQ(outcome.failed, 0) << c.name;
    EXPECT_EQ(outcome.open_tetrahedra, 0) << c.name;
  }
}

}  // namespace
}  // namespace vossic::tools::surface_clip
