#include <gtest/gtest.h>

#include <vector>

#include "core/tools/kernels/splinters/piece_clipper.hpp"

namespace vossic::tools::splinters::piece_clipper {
namespace {

using Ids = std::vector<std::uint32_t>;

// A face over working vertices whose corners carry their position, one UV
// channel equal to (x, y), the vertex index as tetrahedra and the given tag.
SplinterFace face_of(const Ids& ids, const std::vector<Vector3>& vertices, std::uint32_t tag = 7) {
  SplinterFace face{{}, tag};
  for (std::uint32_t v : ids) {
    SplinterCorner c;
    c.clip_corner.position = vertices[v];
    c.clip_corner.uvs = {{vertices[v].x, vertices[v].y}};
    c.clip_corner.source = surface_clip::VertexSource::input_vertex(v);
    c.splinter_tetrahedron = 100 + v;
    c.vertex_tetrahedron = 200 + v;
    c.vertex = v;
    face.corners.push_back(c);
  }
  return face;
}

Ids ids_of(const SplinterFace& face) {
  Ids out;
  for (const auto& c : face.corners) out.push_back(c.vertex);
  return out;
}

// Vertices 0..3 on the x-y plane; the values decide the sides.
const std::vector<Vector3> kSquare{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

TEST(PlaneCut, CutsOfOneFace) {
  struct Case {
    const char* name;
    Ids face;
    std::vector<double> values;
    std::optional<Ids> kept;  // vertices of the kept face
    std::vector<ClosingEdge> closing;
    std::size_t new_vertices;
  } cases[] = {
      // Leaves on edge 0-1 (new vertex 4), enters on edge 3-0 (new vertex 5).
      {"one corner inside", {0, 1, 3}, {1, -1, 0, -1}, Ids{0, 4, 5}, {{4, 5, false}}, 2},
      {"inside, on, outside", {0, 1, 3}, {1, 0, 0, -1}, Ids{0, 1, 4}, {{1, 4, false}}, 1},
      // Dropped, but the closing edge runs against the face's edge 0-1.
      {"two on the plane, two outside", {0, 1, 2, 3}, {0, 0, -1, -1}, std::nullopt, {{1, 0, false}}, 0},
      {"wholly inside", {0, 1, 2, 3}, {1, 2, 3, 4}, Ids{0, 1, 2, 3}, {}, 0},
      {"inside with corners on the plane", {0, 1, 2, 3}, {0, 1, 0, 1}, Ids{0, 1, 2, 3}, {}, 0},
      {"wholly outside", {0, 1, 2}, {-1, -1, -2, 0}, std::nullopt, {}, 0},
      {"outside touching at one corner", {0, 1, 2}, {0, -1, -2, 0}, std::nullopt, {}, 0},
      // Two separate inside runs: two closing edges, each into a run.
      {"two runs", {0, 1, 2, 3}, {1, -1, 1, -1}, Ids{0, 4, 5, 2, 6, 7}, {{4, 5, false}, {6, 7, false}}, 4},
  };
  for (const auto& c : cases) {
    std::vector<Vector3> vertices = kSquare;
    PlaneCut cut{c.values, {}, {}};
    const auto kept = cut.cut_face(face_of(c.face, vertices), vertices);
    ASSERT_EQ(kept.has_value(), c.kept.has_value()) << c.name;
    if (kept) {
      EXPECT_EQ(ids_of(*kept), *c.kept) << c.name;
    }
    EXPECT_EQ(cut.closing_edges, c.closing) << c.name;
    EXPECT_EQ(vertices.size(), kSquare.size() + c.new_vertices) << c.name;
    EXPECT_EQ(cut.values.size(), vertices.size()) << c.name;
  }
}

TEST(PlaneCut, MadeCornerIsInterpolatedFromTheOutsideEnd) {
  std::vector<Vector3> vertices = kSquare;
  PlaneCut cut{{3, -1, 0, 0}, {}, {}};
  const auto kept = cut.cut_face(face_of({0, 1, 3}, vertices), vertices);
  ASSERT_TRUE(kept);
  const SplinterCorner& made = kept->corners[1];
  // t = -1 / (-1 - 3) = 0.25 from vertex 1 towards vertex 0.
  EXPECT_EQ(vertices[4], (Vector3{1.5, 0, 0}));
  EXPECT_EQ(made.clip_corner.position, vertices[4]);
  EXPECT_EQ(made.clip_corner.uvs, (std::vector<Vector2>{{1.5, 0}}));
  EXPECT_EQ(made.clip_corner.source, surface_clip::VertexSource::cut_point(vertices[4]));
  EXPECT_EQ(made.splinter_tetrahedron, 101u);
  EXPECT_EQ(made.vertex_tetrahedron, 201u);
  EXPECT_EQ(made.vertex, 4u);
  EXPECT_EQ(made.origin_flag, 1);
  EXPECT_EQ(cut.values[4], 0.0);
  EXPECT_EQ(kept->tag, 7u);
  // The kept corner and the one on the plane are untouched copies.
  EXPECT_EQ(kept->corners[0].origin_flag, 0);
  EXPECT_EQ(kept->corners[2].clip_corner.source, surface_clip::VertexSource::input_vertex(3));
}

TEST(PlaneCut, FacesSharingACrossedEdgeShareOneVertex) {
  // Triangles (0, 1, 2) and (0, 2, 3) share the diagonal 0-2, met in the
  // directions 2->0 and 0->2; the plane crosses it.
  std::vector<Vector3> vertices = kSquare;
  PlaneCut cut{{1, -1, -1, 1}, {}, {}};
  const auto first = cut.cut_face(face_of({0, 1, 2}, vertices), vertices);
  const std::size_t after_first = vertices.size();
  const auto second = cut.cut_face(face_of({0, 2, 3}, vertices), vertices);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(after_first, 6u);        // one vertex on 0-1, one on the diagonal
  EXPECT_EQ(vertices.size(), 7u);    // only 2-3 adds one
  EXPECT_EQ(ids_of(*first), (Ids{0, 4, 5}));
  EXPECT_EQ(ids_of(*second), (Ids{0, 5, 6, 3}));
  EXPECT_EQ(first->corners[2].clip_corner.source, second->corners[1].clip_corner.source);
}

TEST(PlaneCut, CutCapFacesGiveCapFlaggedClosingEdges) {
  for (std::uint32_t tag : {0xFFFF'FFFFu, 0x8000'0000u}) {
    std::vector<Vector3> vertices = kSquare;
    PlaneCut cut{{1, -1, 0, -1}, {}, {}};
    cut.cut_face(face_of({0, 1, 3}, vertices, tag), vertices);
    ASSERT_EQ(cut.closing_edges.size(), 1u);
    EXPECT_TRUE(cut.closing_edges[0].cap) << tag;
  }
}

TEST(IntoTriangles, FansAroundTheThirdCorner) {
  std::vector<Vector3> vertices(10);
  const std::vector<SplinterFace> faces{face_of({0, 1, 2, 3}, vertices, 1), face_of({9, 8, 7}, vertices, 2),
                                        face_of({0, 1, 2, 3, 4}, vertices, 3)};
  const auto triangles = into_triangles(faces);
  const std::vector<std::pair<Ids, std::uint32_t>> expected{
      {{3, 0, 2}, 1}, {{9, 8, 7}, 2}, {{3, 4, 2}, 3},  // in place
      {{0, 1, 2}, 1},                                  // the quad's extra
      {{0, 1, 2}, 3}, {{4, 0, 2}, 3},                  // the pentagon's extras
  };
  ASSERT_EQ(triangles.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(ids_of(triangles[i]), expected[i].first) << i;
    EXPECT_EQ(triangles[i].tag, expected[i].second) << i;
  }
  // A hexagon's fan covers (c2, c3, c4), (c2, c4, c5), (c2, c5, c0), (c2, c0, c1).
  const auto hexagon = into_triangles({face_of({0, 1, 2, 3, 4, 5}, vertices)});
  std::vector<Ids> hex;
  for (const auto& t : hexagon) hex.push_back(ids_of(t));
  EXPECT_EQ(hex, (std::vector<Ids>{{3, 4, 2}, {0, 1, 2}, {5, 0, 2}, {4, 5, 2}}));
}

TEST(CapFaces, CornersCarryThePlaneFrameAndCapMarks) {
  const std::vector<Vector3> vertices{{1, 1, 3}, {3, 1, 3}, {1, 2, 3}};
  const CapFrame frame{{1, 0, 0}, {0, 1, 0}, {1, 1, 3}};
  const std::vector<CapTriangle> triangles{{0, 1, 2}};
  const auto faces = cap_faces(triangles, vertices, {0, 0, 1}, frame, 2, 0.5);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].tag, 0xFFFF'FFFFu);
  const std::vector<Vector2> uv[] = {{{0.5, 0.5}, {0.5, 0.5}}, {{1.5, 0.5}, {1.5, 0.5}}, {{0.5, 1.0}, {0.5, 1.0}}};
  for (int i = 0; i < 3; ++i) {
    const SplinterCorner& c = faces[0].corners[i];
    EXPECT_EQ(c.vertex, std::uint32_t(i));
    EXPECT_EQ(c.origin_flag, 2);
    EXPECT_EQ(c.splinter_tetrahedron, 0u);
    EXPECT_EQ(c.clip_corner.uvs, uv[i]) << i;
    EXPECT_EQ(c.clip_corner.normal, (Vector3{0, 0, 1}));
    EXPECT_EQ(c.clip_corner.colour, (std::array<double, 4>{1, 1, 1, 1}));
    EXPECT_EQ(c.clip_corner.position, vertices[i]);
    EXPECT_EQ(c.clip_corner.source, surface_clip::VertexSource::cut_point(vertices[i]));
  }
}

}  // namespace
}  // namespace vossic::tools::splinters::piece_clipper
