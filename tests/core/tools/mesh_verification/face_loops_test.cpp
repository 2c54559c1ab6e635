/*
 * Checks how a mesh's flat corner list is cut into one outer loop and any hole loops per face, and
 * which error is returned for bad input. The tests start from the valid nine-corner mesh of
 * two_faces, then spoil it or pass it with holes. Cases that break two things at once pin the
 * order: channel lengths come before finite values, and those before corner indices.
 */
#include "core/tools/mesh_verification/face_loops.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/core/tools/mesh_verification/surfaces.hpp"

namespace vossic::tools::mesh_verification::face_loops {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A hexagon (corners 0..5) and a triangle (corners 6..8) with two UV channels.
SurfaceMesh two_faces() {
  SurfaceMesh s = test_surfaces::polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 2, 0}});
  // This is vertex 6, the last one, so 7 is the first index out of range.
  s.positions.push_back({9, 0, 0});
  test_surfaces::add_face(s, {1, 6, 2});
  // UVs go by corner, not by position: 6 + 3 = 9 entries against 7 positions.
  s.uv_channels.assign(2, std::vector<Vector2>(9));
  return s;
}

struct ErrorCase {
  std::string name;
  void (*spoil)(SurfaceMesh&);
  ErrorKind expected;
};

TEST(FaceLoops, FirstFailureInOrder) {
  const ErrorCase cases[] = {
      {"channel 0 one short", [](SurfaceMesh& s) { s.uv_channels[0].pop_back(); }, ErrorKind::LengthMismatch},
      {"channel 1 one short", [](SurfaceMesh& s) { s.uv_channels[1].pop_back(); }, ErrorKind::LengthMismatch},
      {"a short channel wins over a NaN position",
       [](SurfaceMesh& s) {
         s.uv_channels[1].pop_back();
         s.positions[0].x = nan;
       },
       ErrorKind::LengthMismatch},
      {"a NaN position wins over a bad corner",
       [](SurfaceMesh& s) {
         s.positions[0].x = nan;
         s.polygon_vertices[0] = 99;
       },
       ErrorKind::NonFiniteValue},
      {"a NaN in channel 1", [](SurfaceMesh& s) { s.uv_channels[1][8].y = nan; }, ErrorKind::NonFiniteValue},
      {"a bad corner wins over a size of 0",
       [](SurfaceMesh& s) {
         s.polygon_vertices[8] = 7;
         s.polygon_sizes[1] = 0;
       },
       ErrorKind::IndexOutOfRange},
      {"sizes summing long", [](SurfaceMesh& s) { s.polygon_sizes[1] = 4; }, ErrorKind::LengthMismatch},
  };
  for (const ErrorCase& c : cases) {
    SurfaceMesh s = two_faces();
    c.spoil(s);
    const auto loops = face_loops(s, {});
    // Must stop the test here, since error() may only be read when there is no value.
    ASSERT_FALSE(loops.has_value()) << c.name;
    EXPECT_EQ(loops.error(), c.expected) << c.name;
  }
}

TEST(FaceLoops, LaterChannelsAreNeverRead) {
  SurfaceMesh s = two_faces();
  s.uv_channels.push_back({Vector2{nan, nan}});  // wrong length and not finite
  EXPECT_TRUE(face_loops(s, {}).has_value());
}

TEST(FaceLoops, HolesSplitTheTailOfTheirFaceInOrder) {
  const SurfaceMesh s = two_faces();
  // Each hole is face, offset within the face, size. They are given last one first, yet the loops
  // come out by offset, as half-open ranges into the mesh's whole corner list.
  const FaceHole holes[] = {{0, 5, 1}, {0, 4, 1}};
  const auto loops = face_loops(s, holes);
  ASSERT_TRUE(loops.has_value());
  ASSERT_EQ(loops->size(), 2u);
  EXPECT_EQ((*loops)[0], (Loops{{0, 4}, {4, 5}, {5, 6}}));
  EXPECT_EQ((*loops)[1], (Loops{{6, 9}}));
}

TEST(FaceLoops, AHoleOffsetPastEveryCornerFails) {
  const SurfaceMesh s = two_faces();
  // The offset runs far past the face end instead of wrapping around.
  const FaceHole hole[] = {{1, std::numeric_limits<std::uint32_t>::max(), 1}};
  // Face 1 starts at corner 6, and 6 + (2^32 - 1) in 32 bits would wrap to 5, a corner that
  // exists, so the sum needs a wider type to be caught.
  EXPECT_EQ(face_loops(s, hole).error(), ErrorKind::IndexOutOfRange);
}

}  // namespace
}  // namespace vossic::tools::mesh_verification::face_loops
