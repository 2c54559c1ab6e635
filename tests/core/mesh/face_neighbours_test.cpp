/*
 * Tests how tetrahedra are linked across shared faces, in three layers: the table of local face
 * corners, the neighbour table built from node indices, and the boundary mask of a whole mesh.
 * Local face f lies opposite corner f, and this numbering gives the neighbour slots and the mask
 * bits their meaning. The mask test also covers the mesh errors, which replace the result for the
 * whole mesh.
 */
#include "core/mesh/face_neighbours.hpp"

#include <gtest/gtest.h>

#include "core/mesh/boundary_faces.hpp"
#include "core/mesh/tetrahedron_faces.hpp"

namespace vossic::mesh {
namespace {

using Tetrahedra = std::vector<std::array<std::uint32_t, 4>>;

// Positions for node ids 0..5: a valid tetrahedron (0,1,2,3) and apexes on
// both sides of its face 0 (nodes 1, 2, 3).
TetrahedralMesh mesh_of(Tetrahedra tetrahedrons) {
  // All six positions are present whichever nodes the tetrahedra use, so 6 is the first index out
  // of range.
  return TetrahedralMesh{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}, {2, 2, 2}},
                         std::move(tetrahedrons)};
}

TEST(FaceTable, FaceIsOppositeItsNode) {
  for (std::uint32_t f = 0; f < 4; ++f) {
    for (std::uint32_t corner : kFaceCorners[f]) EXPECT_NE(corner, f);
  }
  const std::array<std::uint32_t, 4> tet = {10, 11, 12, 13};
  EXPECT_EQ(face_nodes(tet, 0), (std::array<std::uint32_t, 3>{11, 12, 13}));
  // The order within each triple is compared as well, so a change in the winding of a face fails
  // even with the same three nodes.
  EXPECT_EQ(face_nodes(tet, 1), (std::array<std::uint32_t, 3>{10, 13, 12}));
  EXPECT_EQ(face_nodes(tet, 2), (std::array<std::uint32_t, 3>{10, 11, 13}));
  EXPECT_EQ(face_nodes(tet, 3), (std::array<std::uint32_t, 3>{10, 12, 11}));
}

TEST(FaceNeighbours, LinksAcrossSharedFaces) {
  // (0,1,2,3) and (4,1,3,2) share nodes 1,2,3: face 0 of both.
  const auto table = face_neighbours::face_neighbours(Tetrahedra{{0, 1, 2, 3}, {4, 1, 3, 2}});
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 2u);
  EXPECT_EQ((*table)[0][0], TetrahedronIndex(1));
  EXPECT_EQ((*table)[1][0], TetrahedronIndex(0));
  for (int f = 1; f < 4; ++f) {
    // An empty slot means that no tetrahedron lies across that face.
    EXPECT_FALSE((*table)[0][f]);
    EXPECT_FALSE((*table)[1][f]);
  }
}

// Bit f of a mask is set when face f is on the boundary. Alone, a tetrahedron has 15 (binary
// 1111). Sharing face 0 leaves 14 (1110). In {1, 3, 2, 4} node 4 sits at corner 3, so face 3 is
// the shared one and 7 (0111) remains.
TEST(BoundaryFaces, MasksAndErrors) {
  struct Case {
    const char* name;
    TetrahedralMesh mesh;
    Result<std::vector<std::uint8_t>> expected;
  };
  const auto fail = [](ErrorKind kind) { return std::unexpected(Error(kind)); };
  TetrahedralMesh non_finite = mesh_of({{0, 1, 2, 3}});
  // No tetrahedron refers to node 5, so this pins that positions are checked whether used or not.
  non_finite.positions[5].z = std::numeric_limits<double>::quiet_NaN();
  // Linking needs two different fourth nodes. Tetrahedra with the same four nodes stay unlinked in
  // any order given here, and {0, 0, 1, 2}, whose faces 0 and 1 have the same nodes, does not
  // become its own neighbour. Geometry plays no part: apexes on the same side still link, and an
  // inverted tetrahedron gets a mask.
  const Case cases[] = {
      {"one tetrahedron has every face on the boundary", mesh_of({{0, 1, 2, 3}}), std::vector<std::uint8_t>{15}},
      {"two sharing a face", mesh_of({{0, 1, 2, 3}, {4, 1, 3, 2}}), std::vector<std::uint8_t>{14, 14}},
      {"shared face at different local faces", mesh_of({{0, 1, 2, 3}, {1, 3, 2, 4}}),
       std::vector<std::uint8_t>{14, 7}},
      {"same side of the face still links", mesh_of({{0, 1, 2, 3}, {5, 1, 2, 3}}),
       std::vector<std::uint8_t>{14, 14}},
      {"three on one face", mesh_of({{0, 1, 2, 3}, {4, 1, 3, 2}, {5, 1, 3, 2}}), fail(ErrorKind::NonManifoldFace)},
      {"same four nodes do not link", mesh_of({{0, 1, 2, 3}, {0, 1, 2, 3}}), std::vector<std::uint8_t>{15, 15}},
      {"same four nodes in another order do not link", mesh_of({{0, 1, 2, 3}, {1, 0, 2, 3}}),
       std::vector<std::uint8_t>{15, 15}},
      {"repeated node does not link to itself", mesh_of({{0, 0, 1, 2}}), std::vector<std::uint8_t>{15}},
      {"inverted tetrahedron gets a mask", mesh_of({{0, 1, 3, 2}}), std::vector<std::uint8_t>{15}},
      {"empty", mesh_of({}), fail(ErrorKind::EmptyMesh)},
      {"index out of range", mesh_of({{0, 1, 2, 6}}), fail(ErrorKind::IndexOutOfRange)},
      {"non-finite position, even unused", non_finite, fail(ErrorKind::NonFiniteValue)},
  };
  for (const Case& c : cases) {
    const auto got = boundary_faces::boundary_faces(c.mesh);
    // After this check both results hold a value or both hold an error, so either branch below may
    // read its side.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (got) {
      EXPECT_EQ(*got, *c.expected) << c.name;
    } else {
      EXPECT_EQ(got.error(), c.expected.error()) << c.name;
    }
  }
}

}  // namespace
}  // namespace vossic::mesh
