#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/geometry/exact_orientation.hpp"
#include "core/mesh/orientation.hpp"
#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/flat_tetrahedra.hpp"
#include "tests/core/tools/tetrahedralize/finished_mesh_fixtures.hpp"

namespace vossic::tools::tetrahedralize::flat_tetrahedra {
namespace {

using finished_mesh_fixtures::Corners;
using finished_mesh_fixtures::split_star;
using finished_mesh_fixtures::surface;
using finished_mesh_fixtures::value;
using finished_mesh_fixtures::volume;

const CancelFlag kClear{0};

void repair(TetrahedralMesh& mesh) { ASSERT_TRUE(remove_flat_tetrahedra(mesh, kClear)); }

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
      repair(mesh);
      EXPECT_EQ(mesh.positions.size(), c.points) << c.name;
      EXPECT_TRUE(std::equal(corners_before.begin(), corners_before.end(), mesh.positions.begin())) << c.name;
      if (std::string(c.name) == "split near a face") {
        EXPECT_NE(mesh.positions[9], split_point);
      }
      for (const Corners& t : mesh.tetrahedrons) {
        const auto& p = mesh.positions;
        EXPECT_LT(value(mesh, t), -1e-9) << c.name;
        EXPECT_LT(geometry::exact_orientation::orientation_sign(p[t[0]], p[t[1]], p[t[2]], p[t[3]]), 0) << c.name;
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

// Inner points placed close together beside a corner of the cage (CGAL's
// rotor_small.off, as meshed, points 4 to 19), where most tetrahedra are
// below the rule for their size: only a refill that costs some shape (but
// not the smallest dihedral angle) clears them all.
TetrahedralMesh crowded_corner() {
  TetrahedralMesh mesh;
  mesh.positions = {
      Vector3{0.000907, -0.238678, -0.081849},
      Vector3{0.002053, -0.24159, -0.082848},
      Vector3{0.000907, -0.228356, -0.104421},
      Vector3{0.000453, -0.235215, -0.080662},
      Vector3{0.02797578314045824, -0.22955824547780013, -0.07051866537343332},
      Vector3{0.0015802023278810946, -0.23749717393984354, -0.08572455664069031},
      Vector3{0.006467790708957989, -0.23816291998833955, -0.0805714419889323},
      Vector3{0.0009920464789354882, -0.23880518418680347, -0.0818980212620418},
      Vector3{0.0039828183045293964, -0.23853322394294665, -0.08122264632433725},
      Vector3{0.0010932022054499862, -0.2384099978983061, -0.08178067200401049},
      Vector3{0.00146487165920763, -0.23846970464800812, -0.08398927852083252},
      Vector3{0.0029446210993585454, -0.23886619413837837, -0.08156463484877902},
      Vector3{0.0013898443291686204, -0.2387568032924413, -0.08328886942034194},
      Vector3{0.0010744792901292858, -0.23894851327065234, -0.0819497993901513},
      Vector3{0.0023144347085943544, -0.23899919654494017, -0.08174534982358903},
      Vector3{0.0013118985134097708, -0.23890927129471023, -0.08271588036772938},
      Vector3{0.00183760310633953, -0.2390188796040841, -0.08184909968069348},
      Vector3{0.001210154257667862, -0.23892190083461087, -0.08220933182811838},
      Vector3{0.0013872241635799543, -0.23894554877504268, -0.08190976655336325},
      Vector3{0.0030169205126746837, -0.2433825003454783, -0.08344930179985721}};
  mesh.tetrahedrons = {
      Corners{16, 13, 1, 18}, Corners{16, 9, 13, 18}, Corners{16, 1, 9, 18}, Corners{15, 13, 9, 17},
      Corners{15, 1, 13, 17}, Corners{15, 9, 1, 17}, Corners{14, 13, 1, 16}, Corners{14, 9, 13, 16},
      Corners{14, 1, 9, 16}, Corners{12, 13, 9, 15}, Corners{12, 1, 13, 15}, Corners{12, 9, 1, 15},
      Corners{11, 13, 1, 14}, Corners{11, 9, 13, 14}, Corners{11, 1, 9, 14}, Corners{7, 11, 9, 13},
      Corners{7, 9, 12, 13}, Corners{7, 12, 1, 13}, Corners{7, 1, 11, 13}, Corners{10, 9, 1, 12},
      Corners{10, 7, 9, 12}, Corners{10, 1, 7, 12}, Corners{8, 9, 7, 11}, Corners{8, 1, 9, 11},
      Corners{8, 7, 1, 11}, Corners{5, 1, 7, 10}, Corners{3, 7, 8, 9}, Corners{3, 8, 1, 9},
      Corners{6, 7, 1, 8}, Corners{6, 3, 7, 8}, Corners{6, 1, 3, 8}, Corners{2, 1, 0, 5},
      Corners{13, 1, 9, 17}, Corners{4, 3, 0, 6}, Corners{4, 0, 1, 6}, Corners{1, 9, 18, 13},
      Corners{19, 6, 1, 3}, Corners{1, 19, 3, 5}, Corners{0, 3, 5, 7}, Corners{0, 6, 3, 7},
      Corners{0, 1, 6, 7}, Corners{0, 5, 1, 7}, Corners{3, 1, 10, 9}, Corners{3, 10, 1, 5},
      Corners{3, 10, 7, 9}, Corners{3, 7, 10, 5}};
  return mesh;
}

// The faces that only one tetrahedron holds, as sorted corner positions.
std::vector<std::array<std::array<double, 3>, 3>> surface_positions(const TetrahedralMesh& mesh) {
  std::vector<std::array<std::array<double, 3>, 3>> faces;
  for (const auto& face : surface(mesh)) {
    std::array<std::array<double, 3>, 3> corners{};
    for (int k = 0; k < 3; ++k) {
      const Vector3& p = mesh.positions[face[k]];
      corners[k] = {p.x, p.y, p.z};
    }
    std::sort(corners.begin(), corners.end());
    faces.push_back(corners);
  }
  std::sort(faces.begin(), faces.end());
  return faces;
}

// Pieces of real meshes where neither an edge removal nor a refill that
// keeps the worst shape fair passes, so the repair's last resort does.
TEST(RemoveFlatTetrahedra, WhatTheFairRepairsLeaveGoesByTheLastResort) {
  struct Case {
    const char* name;
    TetrahedralMesh mesh;
    long below;          // tetrahedra above -1e-9 before
    std::size_t points;  // after
  };
  for (Case c : {Case{"zigzag cap", zigzag_cap(), 2, 19}, Case{"crowded corner", crowded_corner(), 37, 9}}) {
    TetrahedralMesh& mesh = c.mesh;
    const TetrahedralMesh before = mesh;
    ASSERT_EQ(std::count_if(mesh.tetrahedrons.begin(), mesh.tetrahedrons.end(),
                            [&](const Corners& t) { return !(value(mesh, t) < -1e-9); }),
              c.below)
        << c.name;
    repair(mesh);
    EXPECT_EQ(mesh.positions.size(), c.points) << c.name;
    // Their first four points are cage points, which keep their places.
    EXPECT_TRUE(std::equal(before.positions.begin(), before.positions.begin() + 4, mesh.positions.begin())) << c.name;
    for (const Corners& t : mesh.tetrahedrons) {
      const auto& p = mesh.positions;
      EXPECT_LT(value(mesh, t), -1e-9) << c.name;
      EXPECT_LT(geometry::exact_orientation::orientation_sign(p[t[0]], p[t[1]], p[t[2]], p[t[3]]), 0) << c.name;
    }
    EXPECT_EQ(surface_positions(mesh), surface_positions(before)) << c.name;
    EXPECT_NEAR(volume(mesh), volume(before), 1e-15) << c.name;
  }
}

// A rod of `boxes` boxes 0.01 long and 5e-5 wide along x, each split into
// six tetrahedra around its diagonal: every one of them above −1e-9 and a
// needle, as in a hair-thin tube, all joined by faces.
TetrahedralMesh hair_thin_rod(int boxes) {
  constexpr double kLength = 0.01;
  constexpr double kWidth = 5e-5;
  TetrahedralMesh mesh;
  for (int k = 0; k <= boxes; ++k) {
    for (int corner = 0; corner < 4; ++corner) {
      mesh.positions.push_back({k * kLength, (corner & 1) * kWidth, (corner >> 1) * kWidth});
    }
  }
  // Corner bits: x, y, z; the three paths from corner 0 to corner 7.
  const auto at = [](int k, int bits) { return static_cast<std::uint32_t>(4 * (k + (bits & 1)) + (bits >> 1)); };
  static constexpr int kPaths[6][2] = {{1, 3}, {1, 5}, {2, 3}, {2, 6}, {4, 5}, {4, 6}};
  for (int k = 0; k < boxes; ++k) {
    for (const auto& [first, second] : kPaths) {
      Corners t{at(k, 0), at(k, first), at(k, second), at(k, 7)};
      if (value(mesh, t) > 0.0) std::swap(t[1], t[2]);
      mesh.tetrahedrons.push_back(t);
    }
  }
  return mesh;
}

// Flat tetrahedra joined far beyond any hole the repair carves are the
// cage's own scale: no refill reaches the rule there. The repair leaves the
// mesh valid and whole, and a set flag stops it.
TEST(RemoveFlatTetrahedra, AHairThinRodStaysValidAndTheFlagStopsTheRepair) {
  const TetrahedralMesh rod = hair_thin_rod(150);
  TetrahedralMesh mesh = rod;
  ASSERT_TRUE(std::none_of(mesh.tetrahedrons.begin(), mesh.tetrahedrons.end(),
                           [&](const Corners& t) { return value(mesh, t) < -1e-9; }));
  repair(mesh);
  for (const Corners& t : mesh.tetrahedrons) {
    const auto& p = mesh.positions;
    EXPECT_LT(geometry::exact_orientation::orientation_sign(p[t[0]], p[t[1]], p[t[2]], p[t[3]]), 0);
  }
  EXPECT_EQ(surface_positions(mesh), surface_positions(rod));
  EXPECT_NEAR(volume(mesh), volume(rod), 1e-20);

  const CancelFlag set{1};
  TetrahedralMesh stopped = rod;
  EXPECT_FALSE(remove_flat_tetrahedra(stopped, set));
}

TEST(RemoveFlatTetrahedra, MeshesWithoutSliversAndSmallWellShapedOnesAreLeftAlone) {
  for (const double scale : {1.0, 1e-4}) {
    TetrahedralMesh mesh;
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 1, 0}}) {
      mesh.positions.push_back(p * scale);
    }
    mesh.tetrahedrons = {{0, 1, 2, 3}};
    finished_mesh_fixtures::expect_left_alone(mesh, repair);
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
