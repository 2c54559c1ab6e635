#include "core/tools/kernels/triangulate/assembly.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <span>
#include <vector>

#include "core/tools/kernels/triangulate/preparation.hpp"

namespace vossic::tools::triangulate::assembly {
namespace {

namespace planar = planar_triangulation;

TEST(InteriorHeight, WeightsEachVertexByItsAngleOverItsDistance) {
  // Two vertices: both weights 2π over the distance.
  EXPECT_DOUBLE_EQ(interior_height(std::vector<Vector3>{{0, 0, 1}, {2, 0, 3}}, 1, 0), 2.0);
  EXPECT_DOUBLE_EQ(interior_height(std::vector<Vector3>{{0, 0, 1}, {4, 0, 4}}, 1, 0),
                   (1.0 / 1 + 4.0 / 3) / (1.0 + 1.0 / 3));
  // A flat square stays flat; a square tilted along x gives the plane's height at its centre.
  EXPECT_EQ(interior_height(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0.3, 0.6), 0.0);
  EXPECT_NEAR(interior_height(std::vector<Vector3>{{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}, 0.5, 0.5), 0.5, 1e-15);
  EXPECT_TRUE(std::isnan(interior_height(std::vector<Vector3>{}, 0, 0)));
}

// Steiner points of a flat polygon skip the interpolation; they must come
// out bit for bit as the interpolation places them, also at scales where it
// would divide by a subnormal distance or overflow.
TEST(PolygonNodes, FlatPolygonsKeepTheBitsOfTheInterpolation) {
  for (const double scale : {1.0, 1e-300, 1e300, 1e308, 1e-310}) {
    const std::vector<Vector3> vertices = {{0, 0, 0}, {scale, 0, 0}, {scale, scale, 0}, {0, scale, 0}};
    const std::vector<std::uint32_t> run = {0, 1, 2, 3};
    const std::vector<std::span<const std::uint32_t>> runs = {run};
    const std::vector<std::vector<preparation::HoleRange>> holes(1);
    const auto prepared = preparation::prepare(vertices, runs, holes, {}, false);
    ASSERT_TRUE(prepared) << scale;
    const conforming::ConformingPolygon& polygon = prepared->state.polygons[0];
    planar::PlanarTriangulation triangulation;
    for (std::uint32_t i = 0; i < polygon.flat_positions.size(); ++i) {
      triangulation.vertices.push_back({polygon.flat_positions[i].x, polygon.flat_positions[i].y});
      triangulation.origins.push_back(planar::VertexOrigin::input(i));
    }
    const Vector2 corner = triangulation.vertices[0];
    for (const Vector2 fraction : {Vector2{0.5, 0.5}, Vector2{0.25, -0.7}, Vector2{1e-3, -0.999}}) {
      triangulation.vertices.push_back({corner.x + fraction.x * scale, corner.y + fraction.y * scale});
      triangulation.origins.push_back(planar::VertexOrigin::interior());
    }
    const auto nodes = *polygon_nodes(triangulation, polygon, prepared->state.vertices);
    ASSERT_EQ(nodes.size(), triangulation.vertices.size());
    for (std::size_t j = polygon.flat_positions.size(); j < nodes.size(); ++j) {
      const Vector2 p = triangulation.vertices[j];
      const Vector3 expected =
          polygon.frame.from_frame({p.x, p.y, interior_height(polygon.flat_positions, p.x, p.y)});
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(nodes[j].position[axis]), std::bit_cast<std::uint64_t>(expected[axis]))
            << scale << " point " << j << " axis " << axis;
      }
    }
  }
}

TEST(NeighbourCells, TheCellAndItsTwentySixNeighbours) {
  const auto cells = neighbour_cells({5, -7, 0});
  const std::set<Cell> distinct(cells.begin(), cells.end());
  EXPECT_EQ(distinct.size(), 27u);
  EXPECT_TRUE(distinct.contains(Cell{5, -7, 0}));
  EXPECT_TRUE(distinct.contains(Cell{4, -8, -1}));
  EXPECT_TRUE(distinct.contains(Cell{6, -6, 1}));
}

struct Prepared {
  conforming::ConformingState state;
  std::vector<planar::PlanarTriangulation> triangulations;
};

// Two triangles sharing the edge (1, 2), refined, conformed.
Prepared two_triangles(std::vector<std::uint32_t> second) {
  static const std::vector<Vector3> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5}};
  const std::vector<std::uint32_t> first = {0, 1, 2};
  const std::vector<std::span<const std::uint32_t>> runs = {first, second};
  const std::vector<std::vector<preparation::HoleRange>> holes(2);
  auto prepared = preparation::prepare(vertices, runs, holes, {}, false);
  EXPECT_TRUE(prepared);
  Prepared result{prepared->state, {}};
  auto conformed = result.state.conform({0.02, 20.0}, planar::never_cancelled());
  EXPECT_TRUE(conformed && *conformed);
  result.triangulations = std::move(**conformed);
  return result;
}

// Every triangle turns like its polygon's reference normal, and the copies
// of a shared vertex become one output vertex.
TEST(Assemble, TrianglesFollowTheNormalAndSharedVerticesWeld) {
  const Prepared prepared = two_triangles({2, 1, 3});
  const Assembly assembly = assemble(prepared.state, prepared.triangulations, false, 0);
  ASSERT_EQ(assembly.triangles.size(), assembly.triangle_polygons.size());
  for (std::size_t t = 0; t < assembly.triangles.size(); ++t) {
    const auto& [a, b, c] = assembly.triangles[t];
    const Vector3 n = (assembly.vertices[b] - assembly.vertices[a]).cross(assembly.vertices[c] - assembly.vertices[a]);
    const Vector3 reference = prepared.state.polygons[assembly.triangle_polygons[t]].normal;
    EXPECT_GT(n.dot(reference), 0.0) << t;
  }
  std::size_t nodes = 0;
  for (const auto& triangulation : prepared.triangulations) nodes += triangulation.vertices.size();
  // Exactly the vertices both polygons know (the edge's ends and what
  // conform put on it) appear twice among the nodes.
  std::size_t known_to_both = 0;
  for (const std::uint32_t v : prepared.state.polygons[0].vertex_ids) {
    known_to_both += prepared.state.polygons[1].local_index.contains_key({v});
  }
  EXPECT_GT(known_to_both, 2u);
  EXPECT_EQ(nodes - assembly.vertices.size(), known_to_both);
  for (const auto& input : assembly.inputs) EXPECT_FALSE(input);
}

// In cavity mode input vertices are joined by identity and remember it;
// vertices inserted on edges weld by distance and stay anonymous.
TEST(Assemble, CavityModeKeepsInputsByIdentity) {
  const Prepared prepared = two_triangles({2, 1, 3});
  const Assembly assembly = assemble(prepared.state, prepared.triangulations, true, 4);
  std::set<std::uint32_t> kept;
  for (std::size_t v = 0; v < assembly.vertices.size(); ++v) {
    if (!assembly.inputs[v]) continue;
    EXPECT_TRUE(kept.insert(*assembly.inputs[v]).second);
    EXPECT_EQ(assembly.vertices[v], prepared.state.vertices[*assembly.inputs[v]]);
  }
  EXPECT_EQ(kept, (std::set<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(assembly.vertices.size(), assemble(prepared.state, prepared.triangulations, false, 0).vertices.size());
}

TEST(Assemble, NothingToAssemble) {
  const Assembly assembly = assemble(conforming::ConformingState{}, {}, false, 0);
  EXPECT_TRUE(assembly.vertices.empty());
  EXPECT_TRUE(assembly.triangles.empty());
}

}  // namespace
}  // namespace vossic::tools::triangulate::assembly
