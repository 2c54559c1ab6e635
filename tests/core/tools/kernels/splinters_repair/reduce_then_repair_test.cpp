#include <gtest/gtest.h>

#include <vector>

#include "core/tools/kernels/face_reduce/reduce_faces.hpp"
#include "core/tools/kernels/splinters/t_junction_repair.hpp"
#include "tests/core/tools/kernels/face_reduce/splinter_fixtures.hpp"

namespace vossic::tools::splinters::t_junction_repair {
namespace {

SplinterFace face(std::vector<std::uint32_t> vertices, const std::vector<Vector3>& positions, std::uint32_t tag,
                  std::uint32_t cut_vertex) {
  SplinterFace f;
  f.tag = tag;
  for (std::uint32_t v : vertices) {
    SplinterCorner c = traced_corner(v, positions);
    if (v == cut_vertex) c.origin_flag = static_cast<std::uint8_t>(CornerOrigin::Edge);
    f.corners.push_back(c);
  }
  return f;
}

// The T-junction face reduction makes and repair closes: a triangle A B C cut
// at M on A–B merges back into A B C, while the neighbouring quad B M A D
// below keeps M. Repair puts M back into the triangle's edge.
TEST(ReduceThenRepair, MergedOutlineRegainsTheNeighboursVertex) {
  const std::vector<Vector3> positions = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0, 0}, {1, 0, -2}};
  constexpr std::uint32_t kA = 0, kB = 1, kC = 2, kM = 3, kD = 4;
  std::vector<SplinterFace> faces = {
      face({kA, kM, kC}, positions, 0, kM),
      face({kM, kB, kC}, positions, 0, kM),
      face({kB, kM, kA, kD}, positions, 1, kM),
  };
  auto reduced = face_reduce::reduce_faces(positions, faces);
  // The quad's group comes first (created last), then the merged triangle.
  ASSERT_EQ(vertices_of(reduced.faces), (std::vector<std::vector<std::uint32_t>>{{kB, kM, kA, kD}, {kA, kB, kC}}));
  EXPECT_EQ(open_edges(reduced.positions, reduced.faces).size(), 7u);

  repair_t_junctions(reduced.positions, reduced.faces);
  ASSERT_EQ(reduced.faces.size(), 3u);
  EXPECT_EQ(vertices_of({reduced.faces[0]}), (std::vector<std::vector<std::uint32_t>>{{kB, kM, kA, kD}}));
  // A–M and M–B now have partners; only B–C, C–A, A–D and D–B stay open.
  EXPECT_EQ(open_edges(reduced.positions, reduced.faces).size(), 4u);
}

}  // namespace
}  // namespace vossic::tools::splinters::t_junction_repair
