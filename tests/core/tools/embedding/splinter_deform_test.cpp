#include <gtest/gtest.h>

#include <vector>

#include "core/tools/embedding/surface_embedding.hpp"
#include "core/tools/embedding/weld.hpp"
#include "core/tools/kernels/surface_clip/clipped_surface.hpp"
#include "embedding_fixtures.hpp"

namespace vossic::tools::embedding {
namespace {

using scene::output::TetrahedronState;
using testing::states_of;
using testing::two_tetrahedra;
using tools::surface_clip::ClipCorner;
using tools::surface_clip::ClippedSurface;
using tools::surface_clip::VertexSource;

const std::vector<Vector3> kPoints = {{0.2, 0.2, -0.1}, {0.4, 0.2, -0.1}, {0.2, 0.4, -0.1}};

// A hand-made splinter part in the two tetrahedra: one splinter whose
// vertices lie in tetrahedron 1 while its centroid lies in tetrahedron 0
// (brick 0). Polygon 0 is a surface face, polygon 1 a cap over the same
// three points; their corners differ in flags, so they weld apart.
ClippedSurface splinter_surface() {
  ClippedSurface s;
  for (int polygon = 0; polygon < 2; ++polygon) {
    std::vector<ClipCorner> corners;
    for (std::uint32_t v = 0; v < 3; ++v) {
      ClipCorner c;
      c.position = kPoints[v];
      c.normal = {0, 0, 1};
      c.source = VertexSource::splinter_vertex(v);
      corners.push_back(c);
    }
    const auto flags = polygon == 0 ? tools::corner_flags::plain(TetrahedronIndex(0))
                                    : tools::corner_flags::cap(TetrahedronIndex(0));
    s.push(std::move(corners), flags, polygon == 0 ? 0 : -1);
  }
  s.vertex_tetrahedra.assign(6, 1);
  s.brick_tetrahedra = {TetrahedronIndex(0)};
  return s;
}

SurfaceEmbedding splinter_embedding() {
  return weld(splinter_surface(), two_tetrahedra(), {0, true, false});
}

TEST(SplinterEmbedding, WeldKeepsBothTetrahedraOfEveryVertex) {
  const SurfaceEmbedding e = splinter_embedding();
  ASSERT_TRUE(e.splinter.has_value());
  EXPECT_EQ(e.vertex_positions.size(), 6u);
  EXPECT_EQ(e.vertex_tetrahedra, std::vector<std::uint32_t>(6, 1));
  EXPECT_EQ(std::vector<std::uint32_t>(e.vertex_cell_tetrahedrons().begin(), e.vertex_cell_tetrahedrons().end()),
            std::vector<std::uint32_t>(6, 0));
  ASSERT_EQ(e.brick_tetrahedrons().size(), 1u);
  EXPECT_EQ(e.brick_tetrahedrons()[0], TetrahedronIndex(0));
  EXPECT_EQ(e.splinter->cell_normal_weights.size(), 6u);
  // Weights in the cell tetrahedron reach outside it: the point lies below.
  EXPECT_LT(e.splinter->vertex_cell_weights[0][3], 0.0);
}

// Tetrahedron 0 is moved by (10, 0, 0) in every pose; tetrahedron 1 stays at
// rest. A vertex moves with tetrahedron 1 while its splinter holds together
// and with tetrahedron 0 once it has come loose.
TEST(SplinterEmbedding, VerticesFollowTheirCellOnceTheSplinterComesLoose) {
  const SurfaceEmbedding e = splinter_embedding();
  AffineTransform shift;
  shift.translation = {10, 0, 0};
  const auto moved = states_of(two_tetrahedra(), shift);
  std::vector<TetrahedronState> poses[4];
  for (auto& pose : poses) pose = {moved[0], states_of(two_tetrahedra())[1]};
  poses[1][1].island = 7;    // different islands
  poses[2][1].flags = 1;     // own tetrahedron has an exposed face
  poses[3][0].flags = 16;    // cell tetrahedron has a flag (not a face)
  struct Case {
    const char* name;
    const std::vector<TetrahedronState>& states;
    double x_offset;
    bool show_caps;
    std::vector<std::uint8_t> hidden;
  };
  const Case cases[] = {
      {"same island, no flags: own tetrahedron, cap hidden", poses[0], 0, false, {0, 1}},
      {"same island, show caps", poses[0], 0, true, {0, 0}},
      {"different islands: cell, cap still hidden", poses[1], 10, false, {0, 1}},
      {"own tetrahedron flagged: cell, cap shown", poses[2], 10, false, {0, 0}},
      {"cell tetrahedron flagged: cell, cap shown", poses[3], 10, false, {0, 0}},
  };
  for (const Case& c : cases) {
    DeformedSurface out;
    ASSERT_TRUE(e.deform(c.states, {}, false, c.show_caps, out).has_value()) << c.name;
    EXPECT_EQ(out.hidden, c.hidden) << c.name;
    ASSERT_EQ(out.positions.size(), 6u) << c.name;
    for (std::size_t v = 0; v < 6; ++v) {
      const Vector3 expected = kPoints[v % 3] + Vector3{c.x_offset, 0, 0};
      for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(out.positions[v][std::size_t(axis)], expected[axis], 1e-5) << c.name;
    }
    for (const Float3& n : out.normals) {
      EXPECT_NEAR(n[2], 1.0, 1e-6) << c.name;
    }
  }
}

TEST(SplinterEmbedding, ShowAllPolygonsHidesNothing) {
  DeformedSurface out;
  ASSERT_TRUE(splinter_embedding().deform(states_of(two_tetrahedra()), {}, true, false, out).has_value());
  EXPECT_EQ(out.hidden, (std::vector<std::uint8_t>{0, 0}));
}

TEST(Weld, VertexInAFlatTetrahedronWeighsAQuarterEach) {
  TetrahedralMesh flat = two_tetrahedra();
  flat.positions[3] = {0.2, 0.2, 0};
  ClippedSurface s;
  ClipCorner c;
  c.position = {0.1, 0.1, 0};
  s.push({c, c, c}, tools::corner_flags::plain(TetrahedronIndex(0)), 0);
  const SurfaceEmbedding e = weld(std::move(s), flat, {});
  ASSERT_EQ(e.vertex_weights.size(), 1u);
  EXPECT_EQ(e.vertex_weights[0], (Weights{0.25, 0.25, 0.25, 0.25}));
  EXPECT_FALSE(e.splinter.has_value());
}

}  // namespace
}  // namespace vossic::tools::embedding
