#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/refill_point.hpp"

namespace vossic::tools::tetrahedralize::flat_tetrahedra {
namespace {

using Triangle = std::array<int, 3>;

struct Hole {
  std::string name;
  std::vector<Vector3> points;
  std::vector<Triangle> triangles;  // its closed boundary
  Vector3 apex;                     // the carved point every face saw
};

// The fans of the hole's faces, each turned so that the apex sees it.
std::vector<Fan> fans_of(const Hole& hole) {
  std::vector<Fan> fans;
  for (const Triangle& t : hole.triangles) {
    Fan fan{{hole.points[t[0]], hole.points[t[1]], hole.points[t[2]], hole.apex}, 3};
    if (worst_shape(std::span(&fan, 1), hole.apex) < 0.0) std::swap(fan.corners[1], fan.corners[2]);
    fans.push_back(fan);
  }
  return fans;
}

const std::vector<Triangle> kOctahedron{{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                        {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};

// A cube split into twelve triangles (corner k at the bits of k).
const std::vector<Triangle> kCube{{0, 1, 3}, {0, 3, 2}, {4, 7, 5}, {4, 6, 7}, {0, 5, 1}, {0, 4, 5},
                                  {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};

std::vector<Hole> holes() {
  std::vector<Vector3> cube;
  for (int k = 0; k < 8; ++k) cube.push_back({double(k & 1), double((k >> 1) & 1), double((k >> 2) & 1)});
  std::vector<Vector3> dented = cube;
  dented[7] = {0.62, 0.58, 0.66};
  return {
      {"octahedron", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, kOctahedron, {0.1, 0.05, 0}},
      // Thin and skewed, as the holes between close walls are.
      {"flat octahedron",
       {{1.3, 0.1, 0.01}, {-0.9, -0.05, -0.02}, {0.1, 0.8, 0.03}, {-0.1, -1.1, 0.0}, {0.05, 0.02, 0.09}, {0.0, 0.03, -0.07}},
       kOctahedron,
       {0.2, -0.1, 0.01}},
      {"cube", cube, kCube, {0.3, 0.4, 0.45}},
      // A corner pushed in: the hole is no longer convex.
      {"dented cube", dented, kCube, {0.3, 0.35, 0.3}},
  };
}

TEST(RefillPoint, ThePointSeesEveryFaceAtLeastAsWellAsEveryStart) {
  for (const Hole& hole : holes()) {
    SCOPED_TRACE(hole.name);
    const std::vector<Fan> fans = fans_of(hole);
    Vector3 centre{};
    for (const Vector3& p : hole.points) centre = centre + p * (1.0 / double(hole.points.size()));
    double spread = 0.0;
    for (const Vector3& a : hole.points) {
      for (const Vector3& b : hole.points) spread = std::max(spread, (a - b).length());
    }
    const std::vector<Vector3> starts{hole.apex, centre, hole.points[0] * 0.5 + centre * 0.5};
    ASSERT_GT(worst_shape(fans, hole.apex), 0.0);
    const Vector3 point = refill_point(fans, starts, centre, spread);
    const double reached = worst_shape(fans, point);
    EXPECT_GT(reached, 0.0);
    for (const Vector3& s : starts) EXPECT_GE(reached, worst_shape(fans, s));
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
