/*
 * Checks reduce_faces, which welds positions, drops collapsed faces and hidden caps, and merges
 * the triangles of one source polygon. Each test builds its faces with the face helper, runs the
 * reduction once per input, and compares the vertex lists and tags that come out. Expected vertex
 * numbers refer to the welded positions, so they differ from the input numbers wherever an earlier
 * vertex was welded away. The order of the output faces is part of what is compared.
 */
#include "core/tools/kernels/face_reduce/reduce_faces.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/tools/kernels/face_reduce/splinter_fixtures.hpp"

namespace vossic::tools::face_reduce {
namespace {

using splinters::kCapTag;
using splinters::SplinterCorner;
using splinters::SplinterFace;

// Origin flags of a corner. A vertex marked kEdge may be removed when it lies on a straight edge
// of a merged polygon, while one marked kInput stays.
constexpr std::uint8_t kInput = 0;
constexpr std::uint8_t kEdge = 1;

// A face of traced corners; each corner's origin flag comes from `origins`
// (by vertex, default input).
SplinterFace face(std::vector<std::uint32_t> vertices, std::uint32_t tag, const std::vector<Vector3>& positions,
                  std::vector<std::uint8_t> origins = {}, std::uint32_t splinter = 0) {
  SplinterFace f;
  f.tag = tag;
  for (std::uint32_t v : vertices) {
    SplinterCorner c = traced_corner(v, positions);
    // A vertex beyond the end of origins counts as input, so an empty list marks the whole face as
    // input.
    c.origin_flag = v < origins.size() ? origins[v] : kInput;
    c.splinter_tetrahedron = splinter;
    f.corners.push_back(c);
  }
  return f;
}

std::vector<std::uint32_t> tags_of(const std::vector<SplinterFace>& faces) {
  std::vector<std::uint32_t> tags;
  for (const SplinterFace& f : faces) tags.push_back(f.tag);
  return tags;
}

void expect_corners_on_welded_positions(const ReducedFaces& reduced) {
  for (const SplinterFace& f : reduced.faces) {
    for (const SplinterCorner& c : f.corners) {
      // Stops before a bad index is used to read the positions below.
      ASSERT_LT(c.vertex, reduced.positions.size());
      EXPECT_EQ(c.clip_corner.position, reduced.positions[c.vertex]);
      // Every corner still carries the attributes of a corner at its vertex.
      EXPECT_EQ(c.clip_corner.colour[0], double(c.vertex));
    }
  }
}

// A, B, C of a right triangle in z = 0 and M, the midpoint of A–B.
const std::vector<Vector3> kTriangle = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}};

TEST(ReduceFaces, MergesTheTrianglesOfOneSourcePolygon) {
  struct Case {
    const char* name;
    std::vector<Vector3> positions;
    std::vector<std::vector<std::uint32_t>> triangles;
    std::vector<std::uint8_t> origins;
    std::vector<std::vector<std::uint32_t>> expected;
  };
  // In the first case the shared edge 0-2 disappears, leaving the loop 0, 1, 2, 3, which is cut
  // again along 1-3. The next two cases use the same triangles and differ only in the flag of
  // vertex 3: as an edge vertex it goes, as an input vertex it stays and two triangles remain.
  const std::vector<Case> cases = {
      {"a quad cut into two triangles comes back as two new ones",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       {{0, 1, 2}, {0, 2, 3}},
       {},
       {{3, 0, 1}, {1, 2, 3}}},
      {"a cut vertex on an edge is removed: one triangle again", kTriangle, {{0, 3, 2}, {3, 1, 2}}, {kInput, kInput, kInput, kEdge},
       {{0, 1, 2}}},
      {"a source vertex at that place is kept", kTriangle, {{0, 3, 2}, {3, 1, 2}}, {}, {{2, 0, 3}, {3, 1, 2}}},
      {"one triangle is kept unchanged", kTriangle, {{0, 1, 2}}, {}, {{0, 1, 2}}},
      {"a fan of three around an inner vertex has a three-vertex loop: kept",
       {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {1, 1, 0}},
       {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}},
       {},
       {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}}},
      {"two disjoint triangles form two loops: kept",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
       {{0, 1, 2}, {3, 4, 5}},
       {},
       {{0, 1, 2}, {3, 4, 5}}},
  };
  for (const Case& c : cases) {
    std::vector<SplinterFace> faces;
    // The same tag and the same default splinter tetrahedron put the triangles of a case into one
    // group, which is what makes them candidates for merging.
    for (const auto& t : c.triangles) faces.push_back(face(t, 4, c.positions, c.origins));
    const ReducedFaces reduced = reduce_faces(c.positions, faces);
    EXPECT_EQ(reduced.positions, c.positions) << c.name;
    EXPECT_EQ(vertices_of(reduced.faces), c.expected) << c.name;
    EXPECT_EQ(tags_of(reduced.faces), std::vector<std::uint32_t>(c.expected.size(), 4)) << c.name;
    expect_corners_on_welded_positions(reduced);
  }
}

TEST(ReduceFaces, FacesWithWeldedCornersAreDropped) {
  // Vertex 3 lies 1e-8 from vertex 0 and welds into it; vertex 4 is apart.
  const std::vector<Vector3> positions = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1e-8, 0, 0}, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}};
  std::vector<SplinterFace> faces = {
      face({0, 3, 2}, kCapTag, positions),     // cap with a repeated vertex: dropped
      face({4, 5, 6}, kCapTag, positions),     // cap: kept
      face({4, 6, 2, 1}, 9, positions),        // a quad: the group is kept face by face
      face({3, 1, 0}, 9, positions),           // ... and this face collapses: dropped
  };
  const ReducedFaces reduced = reduce_faces(positions, faces);
  EXPECT_EQ(reduced.positions.size(), 6u);
  // Vertex 3 becomes 0 and the later ones move down by one: 4, 5, 6 turn into 3, 4, 5. The cap is
  // then {3, 4, 5} and the quad {4, 6, 2, 1} reads {3, 5, 2, 1}. The dropped face {3, 1, 0} had
  // become {0, 1, 0}.
  EXPECT_EQ(vertices_of(reduced.faces), (std::vector<std::vector<std::uint32_t>>{{3, 4, 5}, {3, 5, 2, 1}}));
  EXPECT_EQ(tags_of(reduced.faces), (std::vector<std::uint32_t>{kCapTag, 9}));
}

TEST(ReduceFaces, CapsLyingOnAnOppositeFaceAreDroppedBelowOnePercentUncovered) {
  struct Case {
    const char* name;
    double gap;  // the opposite face stops this far below the cap's top corner
    bool cap_kept;
  };
  // Uncovered share = gap / 2.
  const std::vector<Case> cases = {
      {"fully covered", 0.0, false}, {"0.5 percent uncovered", 0.01, false}, {"2 percent uncovered", 0.04, true}};
  for (const Case& c : cases) {
    // The cap has area 2 and the source face, with its top at 2 - gap, has area 2 - gap. A gap of
    // 0.01 leaves 0.01 / 2 = 0.5 percent uncovered, and 0.04 leaves 2 percent.
    const std::vector<Vector3> positions = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 2 - c.gap, 0}};
    // The cap faces +z, the source face −z.
    std::vector<SplinterFace> faces = {face({0, 1, 2}, kCapTag, positions), face({0, 3, 1}, 0, positions)};
    // At gap 0 positions 2 and 3 are the same point, so the source face names vertex 2 directly.
    if (c.gap == 0.0) faces[1] = face({0, 2, 1}, 0, positions);
    const ReducedFaces reduced = reduce_faces(positions, faces);
    // The source face with tag 0 survives in each case, as only the cap is up for removal.
    const std::vector<std::uint32_t> expected_tags =
        c.cap_kept ? std::vector<std::uint32_t>{kCapTag, 0} : std::vector<std::uint32_t>{0};
    EXPECT_EQ(tags_of(reduced.faces), expected_tags) << c.name;
  }
}

TEST(ReduceFaces, OutputOrderIsPiecesThenCapsThenGroupsFromLastToFirst) {
  std::vector<Vector3> positions;
  for (int i = 0; i < 4; ++i) {
    const double x = 3.0 * i;
    // The triangles stand 3 apart along x, so none of them weld, touch or cover each other and the
    // vertex numbers stay as given.
    positions.insert(positions.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
  }
  const auto tri = [](std::uint32_t i) { return std::vector<std::uint32_t>{3 * i, 3 * i + 1, 3 * i + 2}; };
  // Two splinters located in tetrahedron 7 form one piece; tetrahedron 3's
  // piece comes first.
  std::vector<SplinterFace> faces = {
      face(tri(0), 1, positions, {}, 7),
      face(tri(1), kCapTag, positions, {}, 7),
      face(tri(2), 2, positions, {}, 7),
      face(tri(3), 3, positions, {}, 3),
  };
  const ReducedFaces reduced = reduce_faces(positions, faces);
  // Tag 3 leads although its face was passed last. Within the piece of tetrahedron 7 the cap comes
  // first, then the group with tag 2 before the one with tag 1, the reverse of their input order.
  EXPECT_EQ(tags_of(reduced.faces), (std::vector<std::uint32_t>{3, kCapTag, 2, 1}));
  EXPECT_EQ(vertices_of(reduced.faces), (std::vector<std::vector<std::uint32_t>>{tri(3), tri(1), tri(2), tri(0)}));
}

TEST(ReduceFaces, EmptyFaceListKeepsTheWeldedPositions) {
  const std::vector<Vector3> positions = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  const ReducedFaces reduced = reduce_faces(positions, {});
  // Welding does not depend on the faces: the two copies of the origin become one even when no
  // face uses them.
  EXPECT_EQ(reduced.positions, (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_TRUE(reduced.faces.empty());
}

}  // namespace
}  // namespace vossic::tools::face_reduce
