#include "core/tools/kernels/surface_clip/ray_parity.hpp"

#include <gtest/gtest.h>

namespace vossic::tools::surface_clip {
namespace {

// A closed box [0, sx] x [0, sy] x [0, sz] of 12 outward triangles, each face
// split along the diagonal from its first corner.
std::vector<Triangle3> box_triangles(double sx, double sy, double sz) {
  auto p = [&](int i) { return Vector3{(i & 1) * sx, ((i >> 1) & 1) * sy, ((i >> 2) & 1) * sz}; };
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<Triangle3> out;
  for (const auto& q : quads) {
    out.push_back({p(q[0]), p(q[1]), p(q[2])});
    out.push_back({p(q[0]), p(q[2]), p(q[3])});
  }
  return out;
}

TEST(RayParity, ClosedBoxTallerAlongZ) {
  const RayParity parity(box_triangles(1, 1, 3));
  EXPECT_EQ(parity.axis(), 2);
  struct Case {
    const char* name;
    Vector3 point;
    bool inside;
  };
  const Case cases[] = {
      {"centre", {0.5, 0.5, 1.5}, true},
      {"above the top face", {0.5, 0.5, 3.5}, false},
      {"below the bottom face", {0.5, 0.5, -0.5}, false},
      {"beside the box", {1.5, 0.5, 1.5}, false},
      // The ray runs up through the top face's diagonal, shared by its two
      // triangles: counted once.
      {"ray through a shared edge", {0.25, 0.25, 1.0}, true},
      {"ray through the bottom diagonal from below", {0.7, 0.7, -1.0}, false},
      // On the top face: that crossing is not above the point.
      {"on the top face", {0.3, 0.6, 3.0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(parity.contains(c.point), c.inside) << c.name;
}

TEST(RayParity, AxisFollowsTheLongestExtentTiesToTheLowerAxis) {
  EXPECT_EQ(RayParity(box_triangles(2, 2, 1)).axis(), 0);
  EXPECT_EQ(RayParity(box_triangles(1, 2, 1)).axis(), 1);
  EXPECT_EQ(RayParity(box_triangles(1, 1, 1)).axis(), 0);
  const RayParity wide(box_triangles(2, 2, 1));
  EXPECT_TRUE(wide.contains({1, 0.5, 0.5}));
  EXPECT_FALSE(wide.contains({1, 2.5, 0.5}));
}

TEST(RayParity, NoTrianglesAndEdgeOnTrianglesNeverCount) {
  EXPECT_FALSE(RayParity({}).contains({0, 0, 0}));
  // A single triangle parallel to the x axis (the longest): its shadow across
  // the ray is a segment.
  const RayParity edge_on({Triangle3{Vector3{0, 0, 0}, {4, 0, 0}, {0, 0, 1}}});
  EXPECT_EQ(edge_on.axis(), 0);
  EXPECT_FALSE(edge_on.contains({-1, 0, 0.1}));
}

}  // namespace
}  // namespace vossic::tools::surface_clip
