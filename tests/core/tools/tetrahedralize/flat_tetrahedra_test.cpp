#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/mesh/orientation.hpp"
#include "core/tools/tetrahedralize/exact_orientation.hpp"
#include "core/tools/tetrahedralize/flat_tetrahedra.hpp"

namespace vossic::tools::tetrahedralize::flat_tetrahedra {
namespace {

using Corners = std::array<std::uint32_t, 4>;

double value(const TetrahedralMesh& mesh, const Corners& t) {
  const auto& p = mesh.positions;
  return ::vossic::mesh::orientation::orientation_value(p[t[0]], p[t[1]], p[t[2]], p[t[3]]);
}

// The faces that only one tetrahedron holds, sorted.
std::vector<std::array<std::uint32_t, 3>> surface(const TetrahedralMesh& mesh) {
  std::map<std::array<std::uint32_t, 3>, int> count;
  for (const Corners& t : mesh.tetrahedrons) {
    for (int skip = 0; skip < 4; ++skip) {
      std::array<std::uint32_t, 3> face{};
      int n = 0;
      for (int k = 0; k < 4; ++k) {
        if (k != skip) face[n++] = t[k];
      }
      std::sort(face.begin(), face.end());
      ++count[face];
    }
  }
  std::vector<std::array<std::uint32_t, 3>> faces;
  for (const auto& [face, n] : count) {
    if (n == 1) faces.push_back(face);
  }
  return faces;
}

double volume(const TetrahedralMesh& mesh) {
  double sum = 0.0;
  for (const Corners& t : mesh.tetrahedrons) sum -= value(mesh, t) / 6.0;
  return sum;
}

// A roof over a square whose diagonal a–c is lifted by `lift` above b–d: the
// square's two surface triangles meet along b–d, and the sliver (a, b, c, d)
// joins them to the two roof tetrahedra standing on a–c, as a mesher leaves
// it on a nearly planar piece of a CAD surface.
TetrahedralMesh roof(const Vector3& offset, double lift) {
  TetrahedralMesh mesh;
  mesh.positions = {Vector3{0, 0, lift} + offset, Vector3{1, 0, 0} + offset, Vector3{1, 1, lift} + offset,
                    Vector3{0, 1, 0} + offset, Vector3{0.5, 0.5, 0.8} + offset};
  for (Corners t : {Corners{0, 1, 2, 3}, Corners{0, 1, 2, 4}, Corners{0, 2, 3, 4}}) {
    if (value(mesh, t) > 0.0) std::swap(t[2], t[3]);
    mesh.tetrahedrons.push_back(t);
  }
  return mesh;
}

// The unit cube as twelve tetrahedra around its centre (point 8), the first
// of them split at a point (9) a billionth of the way from the centre towards
// its face (slivers around a short inner edge, as a mesher leaves inner
// points placed too close together) or from its face towards the centre (a
// sliver on the surface whose inner point must go).
TetrahedralMesh split_star(const Vector3& offset, bool near_face) {
  TetrahedralMesh mesh;
  for (int k = 0; k < 8; ++k) {
    mesh.positions.push_back(Vector3{double(k & 1), double((k >> 1) & 1), double(k >> 2)} + offset);
  }
  mesh.positions.push_back(Vector3{0.5, 0.5, 0.5} + offset);
  const std::array<std::array<std::uint32_t, 3>, 12> faces{{{0, 1, 3}, {0, 3, 2}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5},
                                                           {0, 5, 4}, {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4},
                                                           {1, 3, 7}, {1, 7, 5}}};
  for (const auto& f : faces) {
    Corners t{8, f[0], f[1], f[2]};
    if (value(mesh, t) > 0.0) std::swap(t[2], t[3]);
    mesh.tetrahedrons.push_back(t);
  }
  const Corners first = mesh.tetrahedrons[0];
  const Vector3 centre = mesh.positions[8];
  const Vector3 face = (mesh.positions[first[1]] + mesh.positions[first[2]] + mesh.positions[first[3]]) * (1.0 / 3.0);
  mesh.positions.push_back(near_face ? face + (centre - face) * 1e-9 : centre + (face - centre) * 1e-9);
  mesh.tetrahedrons.erase(mesh.tetrahedrons.begin());
  for (int i = 0; i < 4; ++i) {
    Corners t = first;
    t[i] = 9;
    mesh.tetrahedrons.push_back(t);
  }
  return mesh;
}

TEST(RemoveFlatTetrahedra, SliversAreRemovedKeepingTheSurfaceAndTheCagePoints) {
  struct Case {
    const char* name;
    TetrahedralMesh mesh;
    std::size_t points;  // after the repair
  };
  for (const Vector3& offset : {Vector3{}, Vector3{0.5, 0, 0}, Vector3{1e-3, 1e-7, 1e-9}, Vector3{1e3, -1e3, 0}}) {
    // The first two go by removing an inner edge of a sliver, with no new
    // point; the last by a refill from a new point that replaces point 9.
    for (Case c : {Case{"roof", roof(offset, 4e-10), 5}, Case{"split star", split_star(offset, false), 10},
                   Case{"split near a face", split_star(offset, true), 10}}) {
      const Vector3 split_point = c.mesh.positions.back();
      TetrahedralMesh& mesh = c.mesh;
      ASSERT_TRUE(std::any_of(mesh.tetrahedrons.begin(), mesh.tetrahedrons.end(),
                              [&](const Corners& t) { return !(value(mesh, t) < -1e-9); }));
      const auto surface_before = surface(mesh);
      const double volume_before = volume(mesh);
      const std::vector<Vector3> corners_before(mesh.positions.begin(), mesh.positions.begin() + 4);
      remove_flat_tetrahedra(mesh);
      EXPECT_EQ(mesh.positions.size(), c.points) << c.name;
      EXPECT_TRUE(std::equal(corners_before.begin(), corners_before.end(), mesh.positions.begin())) << c.name;
      if (std::string(c.name) == "split near a face") {
        EXPECT_NE(mesh.positions[9], split_point);
      }
      for (const Corners& t : mesh.tetrahedrons) {
        const auto& p = mesh.positions;
        EXPECT_LT(value(mesh, t), -1e-9) << c.name;
        EXPECT_LT(exact_orientation::orientation_sign(p[t[0]], p[t[1]], p[t[2]], p[t[3]]), 0) << c.name;
      }
      EXPECT_EQ(surface(mesh), surface_before) << c.name;
      EXPECT_NEAR(volume(mesh), volume_before, 1e-12) << c.name;
    }
  }
}

// The tetrahedra around two slivers on an end cap triangulated as a zigzag
// strip of thin triangles (CGAL's anchor.off shifted by 1e-9 along y, as
// meshed): the slivers lie flat between the cap's triangles (points 11 to
// 15, coplanar up to the file's rounding) and the faces of tetrahedra that
// reach away from the cap to far points in many directions, so neither an
// edge removal nor a refill from one point placed anew passes.
TetrahedralMesh zigzag_cap() {
  TetrahedralMesh mesh;
  mesh.positions = {
      Vector3{-0.229951, 0.141139001, 0.0217069},
      Vector3{-0.209871, 0.154540001, 0.0217069},
      Vector3{-0.158518, -0.177919999, 0.0217069},
      Vector3{-0.185069, -0.167415999, 0.0217069},
      Vector3{-0.196211, -0.161455999, 0.0217069},
      Vector3{-0.21607, -0.150831999, 0.0217069},
      Vector3{-0.229857, -0.141086999, 0.0217069},
      Vector3{-0.243562, -0.131399999, 0.0217069},
      Vector3{-0.258665, -0.117295999, 0.0217069},
      Vector3{-0.267027, -0.109485999, 0.0217069},
      Vector3{-0.1962, 0.16142600099999999, 0.0217069},
      Vector3{-0.00672688, -0.033347099, 0.17488},
      Vector3{-0.0108847, -9.9e-08, 0.179038},
      Vector3{-0.00164795, -0.048750099, 0.169802},
      Vector3{0.00524502, -0.062671899, 0.162909},
      Vector3{-0.00672688, 0.033346801, 0.17488},
      Vector3{-0.011378433156131079, -0.08221918125710237, 0.19813032975711364},
      Vector3{-0.1173853726797805, 0.006364314610527237, 0.07810343712538499}};
  mesh.tetrahedrons = {
      Corners{14, 3, 11, 13}, Corners{15, 2, 11, 14}, Corners{11, 3, 17, 12}, Corners{17, 3, 11, 2},
      Corners{17, 10, 15, 12}, Corners{17, 1, 10, 12}, Corners{14, 3, 2, 11}, Corners{17, 15, 11, 12},
      Corners{12, 14, 15, 11}, Corners{15, 2, 17, 11}, Corners{12, 13, 14, 11}, Corners{17, 1, 12, 5},
      Corners{5, 0, 1, 12}, Corners{3, 16, 4, 11}, Corners{5, 6, 11, 16}, Corners{11, 6, 7, 16},
      Corners{4, 16, 5, 11}, Corners{7, 8, 11, 16}, Corners{8, 11, 16, 9}, Corners{9, 11, 12, 8},
      Corners{8, 0, 7, 12}, Corners{0, 5, 6, 12}, Corners{6, 7, 0, 12}, Corners{9, 12, 0, 8}};
  return mesh;
}

TEST(RemoveFlatTetrahedra, SliversOnAZigzagCapGoByARefillFromJustAboveTheCap) {
  TetrahedralMesh mesh = zigzag_cap();
  const TetrahedralMesh before = mesh;
  ASSERT_EQ(std::count_if(mesh.tetrahedrons.begin(), mesh.tetrahedrons.end(),
                          [&](const Corners& t) { return !(value(mesh, t) < -1e-9); }),
            2);
  remove_flat_tetrahedra(mesh);
  ASSERT_EQ(mesh.positions.size(), before.positions.size() + 1);
  EXPECT_TRUE(std::equal(before.positions.begin(), before.positions.end(), mesh.positions.begin()));
  for (const Corners& t : mesh.tetrahedrons) {
    const auto& p = mesh.positions;
    EXPECT_LT(value(mesh, t), -1e-9);
    EXPECT_LT(exact_orientation::orientation_sign(p[t[0]], p[t[1]], p[t[2]], p[t[3]]), 0);
  }
  EXPECT_EQ(surface(mesh), surface(before));
  EXPECT_NEAR(volume(mesh), volume(before), 1e-15);
}

TEST(RemoveFlatTetrahedra, MeshesWithoutSliversAndSmallWellShapedOnesAreLeftAlone) {
  for (const double scale : {1.0, 1e-4}) {
    TetrahedralMesh mesh;
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 1, 0}}) {
      mesh.positions.push_back(p * scale);
    }
    mesh.tetrahedrons = {{0, 1, 2, 3}};
    const TetrahedralMesh before = mesh;
    remove_flat_tetrahedra(mesh);
    EXPECT_EQ(mesh.positions, before.positions);
    EXPECT_EQ(mesh.tetrahedrons, before.tetrahedrons);
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
