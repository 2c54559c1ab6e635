/*
 * Tests the three ways a Preparation turns a surface and a tetrahedral mesh into a ClippedSurface:
 * tagging vertices, adding the mesh's inner faces around whole polygons, and cutting polygons at
 * tetrahedron walls. Most tests build a small mesh and surface from the shared fixtures, run one
 * mode, and regroup the flat corner arrays with polygons_of. The low flag bits name a tetrahedron,
 * a mark bit sets inner faces apart from surface pieces, and a source of -1 means no input
 * polygon. The last tests check that the pieces of each tetrahedron close up and that repeated
 * runs agree to the byte.
 */
#include "core/tools/kernels/surface_clip/preparation.hpp"

#include <gtest/gtest.h>

#include <map>

#include "core/tools/kernels/surface_clip/piece_clip.hpp"
#include "tests/core/tools/kernels/surface_clip/clip_fixtures.hpp"

namespace vossic::tools::surface_clip {
namespace {

using testing::prepare;
using testing::surface_of;

// One output polygon seen in place: the corners point into the ClippedSurface it was made from, so
// that surface must outlive any use of them.
struct Polygon {
  std::vector<const ClipCorner*> corners;
  CornerFlags flags = 0;
  std::int32_t source = 0;
};

// Sizes and source ids have one entry per polygon, corners and flags one per corner, so k runs on
// across polygons.
std::vector<Polygon> polygons_of(const ClippedSurface& s) {
  std::vector<Polygon> out;
  std::size_t k = 0;
  for (std::size_t i = 0; i < s.polygon_sizes.size(); ++i) {
    Polygon p;
    p.source = s.source_ids[i];
    for (std::uint32_t j = 0; j < s.polygon_sizes[i]; ++j, ++k) p.corners.push_back(&s.corners[k]);
    // The last corner's flags stand for the whole polygon; an empty polygon has none and keeps 0.
    if (!p.corners.empty()) p.flags = s.flags[k - 1];
    out.push_back(p);
  }
  return out;
}

TEST(AssignVertices, SurfaceUnchangedAndEachVertexTaggedOnce) {
  const TetrahedralMesh mesh = testing::two_tetrahedra();
  // Vertex 0 lies in the upper tetrahedron, used by a polygon that mostly
  // lies in the lower one too; vertex 5 lies outside, nearer the lower one.
  const SurfaceMesh surface = surface_of(
      {{0.1, 0.1, 0.2}, {0.3, 0.1, 0.1}, {0.1, 0.3, 0.1}, {0.3, 0.1, -0.5}, {0.1, 0.3, -0.5}, {0.1, 0.1, -1.5}, {9, 9, 9}},
      {{0, 1, 2}, {0, 3, 4, 5}, {}, {1, 2}});
  // The surface's own corners, as the clipper reads them, are the reference for the comparison
  // below.
  const auto before = input_polygons(surface);
  const ClippedSurface out = prepare(mesh, surface).assign_vertices(surface);

  EXPECT_EQ(out.polygon_sizes, surface.polygon_sizes);
  EXPECT_EQ(out.source_ids, (std::vector<std::int32_t>{0, 1, 2, 3}));
  // The tags follow the vertices, not the polygons: the second polygon's corners 0, 3, 4, 5 get 0,
  // 1, 1, 1. The empty polygon adds no flag but still has its source id 2.
  EXPECT_EQ(out.flags, (std::vector<CornerFlags>{0, 0, 0, 0, 1, 1, 1, 0, 0}));
  std::size_t k = 0;
  for (const auto& polygon : before) {
    for (const ClipCorner& c : polygon) {
      EXPECT_EQ(out.corners[k].source, c.source);
      EXPECT_EQ(out.corners[k].uvs, c.uvs);
      EXPECT_EQ(out.corners[k].position, c.position);
      ++k;
    }
  }
  EXPECT_TRUE(out.vertex_tetrahedra.empty());
  EXPECT_TRUE(out.brick_tetrahedra.empty());

  const SurfaceMesh empty;
  EXPECT_TRUE(prepare(mesh, empty).assign_vertices(empty).corners.empty());
}

TEST(TetrahedralMeshBoundary, PolygonsStayWholeAndEverySharedFaceSideGetsOneTriangle) {
  struct Case {
    const char* name;
    TetrahedralMesh mesh;
    std::size_t inner_triangles;
  };
  // The inner triangle count is the number of tetrahedron sides less the outer ones: the cube has
  // 12 * 4 = 48 sides, of which 12 are on its surface, leaving 36.
  const Case cases[] = {
      {"single tetrahedron", testing::one_tetrahedron(), 0},
      {"two sharing a face", testing::two_tetrahedra(), 2},
      // 18 inner faces of the cube, each seen from two sides.
      {"cube of twelve", testing::twelve_tetrahedra_cube(), 36},
  };
  // A triangle spanning both tetrahedra, an empty polygon and a segment.
  const SurfaceMesh surface =
      surface_of({{0.1, 0.1, 0.5}, {0.2, 0.1, -0.9}, {0.1, 0.2, -0.9}}, {{0, 1, 2}, {}, {0, 1}}, 2);
  for (const Case& c : cases) {
    const ClippedSurface out = prepare(c.mesh, surface).tetrahedral_mesh_boundary();
    const auto polygons = polygons_of(out);
    ASSERT_EQ(polygons.size(), 3 + c.inner_triangles) << c.name;
    EXPECT_EQ(out.polygon_sizes[0], 3u) << c.name;
    // The empty polygon and the segment keep their places, so the first three outputs still line
    // up with the input polygons.
    EXPECT_EQ(out.polygon_sizes[1], 0u) << c.name;
    EXPECT_EQ(out.polygon_sizes[2], 2u) << c.name;
    EXPECT_EQ(out.source_ids[2], 2) << c.name;
    EXPECT_FALSE(corner_flags::is_marked(polygons[0].flags)) << c.name;
    for (std::size_t i = 3; i < polygons.size(); ++i) {
      EXPECT_EQ(polygons[i].source, -1) << c.name;
      EXPECT_TRUE(corner_flags::is_marked(polygons[i].flags)) << c.name;
      // Inner faces have no input corner to copy from, yet must carry one UV per channel of the
      // surface, here two.
      EXPECT_EQ(polygons[i].corners[0]->uvs.size(), 2u) << c.name;
    }
  }
  // The spanning triangle's corner mean (0.133, 0.133, -0.433) is below.
  const ClippedSurface two = prepare(testing::two_tetrahedra(), surface).tetrahedral_mesh_boundary();
  // The first corner lies in the upper tetrahedron, so a tag of 1 shows that the polygon is placed
  // as a whole by its mean and not by that corner.
  EXPECT_EQ(two.flags[0], 1u);
}

TEST(ClipWithInnerFaces, TriangleInsideOneTetrahedronComesOutOnce) {
  const SurfaceMesh surface = surface_of({{0.1, 0.1, 0.1}, {0.3, 0.1, 0.1}, {0.1, 0.3, 0.1}}, {{0, 1, 2}});
  const ClippedSurface out = prepare(testing::two_tetrahedra(), surface).clip_with_inner_faces();
  const auto polygons = polygons_of(out);
  ASSERT_GE(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].flags, 0u);
  EXPECT_EQ(polygons[0].source, 0);
  ASSERT_EQ(polygons[0].corners.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The corners must stay input vertices in their input order, with no cut points added.
    EXPECT_EQ(polygons[0].corners[i]->source, VertexSource::input_vertex(static_cast<std::uint32_t>(i)));
  }
  // Whatever follows is inner faces that ray parity kept.
  for (std::size_t i = 1; i < polygons.size(); ++i) {
    EXPECT_EQ(polygons[i].source, -1);
    EXPECT_TRUE(corner_flags::is_marked(polygons[i].flags));
  }
}

TEST(ClipWithInnerFaces, TriangleAcrossTheSharedFaceSplitsWithIdenticalCrossings) {
  // The corner at z = 0.3 is above the shared face and the other two below. The edges cross z = 0
  // at about (0.2, 0.1, 0) and (0.1, 0.22, 0), so the upper piece has one input corner and two
  // crossings.
  const SurfaceMesh surface = surface_of({{0.1, 0.1, 0.3}, {0.3, 0.1, -0.3}, {0.1, 0.3, -0.2}}, {{0, 1, 2}});
  const ClippedSurface out = prepare(testing::two_tetrahedra(), surface).clip_with_inner_faces();
  const auto polygons = polygons_of(out);
  ASSERT_GE(polygons.size(), 2u);
  EXPECT_EQ(polygons[0].flags, 0u);
  EXPECT_EQ(polygons[1].flags, 1u);
  auto crossings = [](const Polygon& p) {
    std::vector<VertexSource> out;
    for (const ClipCorner* c : p.corners) {
      if (c->source.kind == VertexSource::Kind::CutPoint) {
        // The height must be exactly 0, not merely close, since both pieces have to hold the same
        // point.
        EXPECT_EQ(c->position.z, 0.0);
        EXPECT_EQ(c->source, VertexSource::cut_point(c->position));
        out.push_back(c->source);
      }
    }
    // The two pieces run along the cut in opposite directions, so their crossings are sorted
    // before being compared.
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto upper = crossings(polygons[0]);
  EXPECT_EQ(upper.size(), 2u);
  EXPECT_EQ(upper, crossings(polygons[1]));
}

TEST(ClipWithInnerFaces, TriangleInASharedFaceGoesToTheSideItFacesOutOf) {
  const TetrahedralMesh mesh = testing::two_tetrahedra();
  struct Case {
    const char* name;
    std::vector<std::vector<std::uint32_t>> polygon;
    CornerFlags tetrahedron;
  };
  const Case cases[] = {
      {"facing down, out of the upper tetrahedron", {{0, 2, 1}}, 0},
      {"facing up, out of the lower tetrahedron", {{0, 1, 2}}, 1},
  };
  for (const Case& c : cases) {
    // Corner 1 sits 5e-7 above the face: within the snap, so still in it.
    const SurfaceMesh surface = surface_of({{0.1, 0.1, 0}, {0.4, 0.1, 5e-7}, {0.1, 0.4, 0}}, c.polygon);
    const Preparation preparation = prepare(mesh, surface);
    // Calling clip_pieces directly leaves out the inner faces, so exactly one polygon can be
    // expected, and it gives access to the cut segments.
    const PieceClip clip = clip_pieces(preparation.locator, preparation.face_neighbours, preparation.input_polygons);
    const auto polygons = polygons_of(clip.surface);
    ASSERT_EQ(polygons.size(), 1u) << c.name;
    EXPECT_EQ(polygons[0].flags, c.tetrahedron) << c.name;
    EXPECT_EQ(polygons[0].corners.size(), 3u) << c.name;
    // A triangle lying in the wall does not cross it, so it must leave no cut segment in either
    // tetrahedron.
    for (const auto& segments : clip.cut_segments) EXPECT_TRUE(segments.empty()) << c.name;
  }
}

TEST(ClipWithInnerFaces, PartsOutsideTheMeshAreDroppedAndPiecesOutsideKeptWhole) {
  const TetrahedralMesh mesh = testing::one_tetrahedron();
  // Triangle 0 pokes out through the slanted face x + y + z = 1; triangle 1
  // lies wholly outside, nearest the tetrahedron.
  const SurfaceMesh surface = surface_of(
      {{0.1, 0.1, 0.1}, {0.9, 0.1, 0.1}, {0.1, 0.5, 0.1}, {2, 2, 2}, {3, 2, 2}, {2, 3, 2}}, {{0, 1, 2}, {3, 4, 5}});
  const ClippedSurface out = prepare(mesh, surface).clip_with_inner_faces();
  const auto polygons = polygons_of(out);
  ASSERT_EQ(polygons.size(), 2u);  // one tetrahedron: no shared faces
  EXPECT_EQ(polygons[0].source, 0);
  // Corner 1 has x + y + z = 1.1 and is cut off; two crossings, near (0.8, 0.1, 0.1) and (0.7,
  // 0.2, 0.1), take its place and make four corners.
  EXPECT_EQ(polygons[0].corners.size(), 4u);
  for (const ClipCorner* c : polygons[0].corners) {
    const double sum = (c->position.x + c->position.y) + c->position.z;
    // The small allowance is for rounding in the computed crossings.
    EXPECT_LE(sum, 1.0 + 1e-12);
  }
  EXPECT_EQ(polygons[1].source, 1);
  // Lying wholly outside does not remove a triangle: it goes uncut to the nearest tetrahedron,
  // here the only one.
  EXPECT_EQ(polygons[1].flags, 0u);
  ASSERT_EQ(polygons[1].corners.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(polygons[1].corners[i]->source, VertexSource::input_vertex(static_cast<std::uint32_t>(3 + i)));
  }
}

TEST(ClipWithInnerFaces, NonPlanarPolygonSplitsIntoPiecesOfOneSource) {
  // A warped quad inside tetrahedron 0 and a triangle: the split-off part of
  // the quad comes after the triangle.
  const SurfaceMesh surface = surface_of(
      {{0.05, 0.05, 0.05}, {0.3, 0.05, 0.05}, {0.3, 0.3, 0.2}, {0.05, 0.3, 0.05}, {0.1, 0.1, 0.3}, {0.2, 0.1, 0.3},
       {0.1, 0.2, 0.3}},
      {{0, 1, 2, 3}, {4, 5, 6}});
  // The clipped surface is a temporary that is gone after this statement, so the checks read
  // sources and corner counts but follow no corner pointer.
  const auto polygons = polygons_of(prepare(testing::two_tetrahedra(), surface).clip_with_inner_faces());
  // Marked inner faces may follow the three surface pieces, so the count is a lower bound.
  ASSERT_GE(polygons.size(), 3u);
  EXPECT_EQ(polygons[0].source, 0);
  EXPECT_EQ(polygons[0].corners.size(), 3u);
  EXPECT_EQ(polygons[1].source, 1);
  EXPECT_EQ(polygons[2].source, 0);
  EXPECT_EQ(polygons[2].corners.size(), 3u);
}

TEST(ClipWithInnerFaces, SurfaceWithoutPolygonsGivesNothing) {
  const SurfaceMesh empty;
  const ClippedSurface out = prepare(testing::twelve_tetrahedra_cube(), empty).clip_with_inner_faces();
  // The cube has 18 inner faces, but none may appear when there is no surface for them to close.
  EXPECT_TRUE(out.polygon_sizes.empty());
  EXPECT_TRUE(out.corners.empty());
}

// Each tetrahedron's share of a closed surface, with its inner faces, is
// closed: every directed edge, keyed by the bits of its ends, is matched by
// the reverse edge.
TEST(ClipWithInnerFaces, ClosedOctahedronGivesAClosedPiecePerTetrahedron) {
  const TetrahedralMesh mesh = testing::twelve_tetrahedra_cube();
  // The octahedron reaches from 0.129 to 0.863 at its widest, so it stays inside the unit cube and
  // no part is dropped. The cube's centre is off by 0.013, 0.021 and 0.007, in sum 0.041 and less
  // than the radius 0.35, so it lies inside.
  const SurfaceMesh surface = testing::octahedron({0.513, 0.479, 0.507}, 0.35);
  const ClippedSurface out = prepare(mesh, surface).clip_with_inner_faces();

  using Edge = std::pair<PositionBits, PositionBits>;
  std::map<std::uint32_t, std::map<Edge, int>> edges;  // per tetrahedron
  std::map<std::uint32_t, int> inner_faces;
  for (const Polygon& p : polygons_of(out)) {
    // Masking off the mark puts inner faces and surface pieces of one tetrahedron into the same
    // edge map; neither closes without the other.
    const std::uint32_t t = p.flags & corner_flags::tetrahedron_mask;
    if (corner_flags::is_marked(p.flags)) ++inner_faces[t];
    for (std::size_t i = 0; i < p.corners.size(); ++i) {
      const Vector3& a = p.corners[i]->position;
      const Vector3& b = p.corners[(i + 1) % p.corners.size()]->position;
      // Keying by bits means that two ends that differ only by rounding count as different points
      // and leave an open edge.
      ++edges[t][{position_bits(a), position_bits(b)}];
    }
  }
  // All twelve tetrahedra meet at the cube's centre, so each must receive a share.
  EXPECT_EQ(edges.size(), 12u);  // the octahedron holds the cube's centre
  for (const auto& [t, counts] : edges) {
    EXPECT_GT(inner_faces[t], 0) << t;
    for (const auto& [edge, count] : counts) {
      const auto reverse = counts.find({edge.second, edge.first});
      // An edge may occur more than once, as long as its reverse occurs equally often.
      EXPECT_TRUE(reverse != counts.end() && reverse->second == count) << "open edge in tetrahedron " << t;
    }
  }
}

TEST(ClipModes, SameInputGivesTheSameBytes) {
  const TetrahedralMesh mesh = testing::twelve_tetrahedra_cube();
  const SurfaceMesh surface = testing::octahedron({0.513, 0.479, 0.507}, 0.35);
  // Each side builds its own Preparation, so the comparison covers the setup as well as the
  // clipping. Comparing bytes also shows differences in the last bit that a tolerance would hide.
  EXPECT_EQ(testing::bytes_of(prepare(mesh, surface, 0.7).clip_with_inner_faces()),
            testing::bytes_of(prepare(mesh, surface, 0.7).clip_with_inner_faces()));
  EXPECT_EQ(testing::bytes_of(prepare(mesh, surface, 0.7).tetrahedral_mesh_boundary()),
            testing::bytes_of(prepare(mesh, surface, 0.7).tetrahedral_mesh_boundary()));
  EXPECT_EQ(testing::bytes_of(prepare(mesh, surface).assign_vertices(surface)),
            testing::bytes_of(prepare(mesh, surface).assign_vertices(surface)));
}

}  // namespace
}  // namespace vossic::tools::surface_clip
