#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "core/tools/tetrahedralize/front/advancing_front_mesher.hpp"
#include "core/tools/tetrahedralize/kernel/thin_walls.hpp"
#include "tests/core/tools/tetrahedralize/fixtures.hpp"
#include "tests/core/tools/tetrahedralize/star_fixtures.hpp"

namespace vossic::tools::tetrahedralize::advancing_front_mesher {
namespace {

const CancelFlag kClear{0};

const Vector3 kLower{-0.01, -0.01, -0.01};
const Vector3 kUpper{1.01, 1.01, 1.01};

// A bipyramid over an n-gon: points 1 (top), 2 (bottom), ring 3 … n + 2;
// 2n outward faces, all of them front faces of one closed hole.
AdvancingFront bipyramid_front(int n) {
  AdvancingFront front;
  front.add_point({0, 0, 1}, 1);
  front.add_point({0, 0, -1}, 2);
  for (int k = 0; k < n; ++k) {
    const double angle = 2.0 * std::numbers::pi * k / n;
    front.add_point({std::cos(angle), std::sin(angle), 0}, static_cast<PointIndex>(k + 3));
  }
  for (int k = 0; k < n; ++k) {
    const std::uint32_t r = 3 + k;
    const std::uint32_t s = 3 + (k + 1) % n;
    front.add_face({1, r, s});
    front.add_face({2, s, r});
  }
  return front;
}

Mesh mesh_of(const AdvancingFront& front) {
  Mesh mesh;
  for (const FrontPoint& p : front.points) mesh.add_point(p.position);
  return mesh;
}

TEST(StarShapedHole, SmallPatchesAreFilledWithOnePoint) {
  struct Case {
    int ring;
    std::uint32_t face_class;
    bool filled;
  } cases[] = {{15, 5, true}, {16, 5, false}, {16, 6, true}, {3, 5, true}};
  for (const Case& c : cases) {
    AdvancingFrontMesher mesher;
    mesher.front = bipyramid_front(c.ring);
    Mesh mesh = mesh_of(mesher.front);
    const std::size_t points = mesh.points().size();
    const std::uint32_t faces = mesher.front.live_faces;
    EXPECT_EQ(mesher.fill_star_shaped_hole(mesh, 1, c.face_class), c.filled) << c.ring << " " << c.face_class;
    if (!c.filled) {
      EXPECT_EQ(mesher.front.live_faces, faces);
      EXPECT_TRUE(mesh.volume_elements().empty());
      continue;
    }
    EXPECT_EQ(mesher.front.live_faces, 0u);
    ASSERT_EQ(mesh.points().size(), points + 1);
    EXPECT_EQ(mesh.volume_elements().size(), faces);
    for (const VolumeElement& e : mesh.volume_elements()) {
      EXPECT_EQ(e.corners[3], points + 1);
      EXPECT_LT(star_fixtures::triple_product(mesh, e.corners), 0.0);
    }
  }
}

// A hole with no inner point fails again while it stays the same, and the
// failure is not held against a different hole of the same mesher.
TEST(StarShapedHole, AFailedHoleDoesNotRefuseAnother) {
  AdvancingFrontMesher mesher;
  const AdvancingFront outward = bipyramid_front(6);
  AdvancingFront inward;
  for (const FrontPoint& p : outward.points) inward.add_point(p.position, p.point);
  for (const FrontFace& f : outward.faces) inward.add_face({f.corners[0], f.corners[2], f.corners[1]});
  mesher.front = inward;
  Mesh mesh = mesh_of(mesher.front);
  EXPECT_FALSE(mesher.fill_star_shaped_hole(mesh, 1, 5));
  EXPECT_FALSE(mesher.fill_star_shaped_hole(mesh, 1, 6));
  EXPECT_EQ(mesher.front.live_faces, 12u);
  mesher.front = outward;
  EXPECT_TRUE(mesher.fill_star_shaped_hole(mesh, 1, 5));
  EXPECT_EQ(mesher.front.live_faces, 0u);
}

TEST(AdvancingFrontPass, ADomainWithoutOpenElementsSucceedsUntouched) {
  Mesh mesh = test_fixtures::cube_surface();
  mesh.set_face_descriptor(1, {2, 0});
  ASSERT_TRUE(advancing_front_pass(mesh, 1, kLower, kUpper, 1, kClear).has_value());
  EXPECT_TRUE(mesh.volume_elements().empty());
  EXPECT_TRUE(mesh.open_elements().empty());
}

TEST(AdvancingFrontPass, AnOpenElementOutsideTheBoxIsRefused) {
  Mesh mesh = test_fixtures::cube_surface();
  const auto result = advancing_front_pass(mesh, 1, kLower, {1.01, 1.01, 0.999999}, 1, kClear);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code(), VolumeMeshingErrorCode::Internal);
  EXPECT_EQ(result.error().text(), "open element outside the domain box");
  EXPECT_TRUE(mesh.volume_elements().empty());
  EXPECT_EQ(mesh.points().size(), 8u);
}

TEST(AdvancingFrontPass, AFlagSetFirstAddsNothing) {
  Mesh mesh = test_fixtures::cube_surface();
  const CancelFlag set{1};
  const auto result = advancing_front_pass(mesh, 1, kLower, kUpper, 1, set);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code(), VolumeMeshingErrorCode::Cancelled);
  EXPECT_TRUE(mesh.volume_elements().empty());
}

TEST(AdvancingFrontPass, TheCubeIsFilledExactly) {
  Mesh mesh = test_fixtures::cube_surface();
  mesh.calculate_surfaces_of_node();
  ASSERT_TRUE(advancing_front_pass(mesh, 1, kLower, kUpper, 1, kClear).has_value());
  EXPECT_TRUE(mesh.open_elements().empty());
  ASSERT_FALSE(mesh.volume_elements().empty());
  for (const VolumeElement& e : mesh.volume_elements()) {
    EXPECT_EQ(e.domain, 1u);
    EXPECT_LT(star_fixtures::triple_product(mesh, e.corners), -1e-9);
  }
  EXPECT_NEAR(star_fixtures::total_absolute_volume(mesh), 1.0, 1e-9);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::advancing_front_mesher

namespace vossic::tools::tetrahedralize::advancing_front_mesher {
namespace {

// A single triangle with domain 1 on both sides: two coinciding front faces
// of opposite orientation, which no rule and no star fill can close. The
// class limit ends every pass with success and the faces still open.
TEST(AdvancingFrontPass, AnUnclosableFrontEndsAtTheClassLimit) {
  for (const std::uint32_t pass : {1u, 10u}) {
    Mesh mesh = test_fixtures::mesh_with_points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh.add_face_descriptor({1, 1});
    mesh.add_surface_element({{1, 2, 3}, 1});
    mesh.calculate_surfaces_of_node();
    ASSERT_TRUE(advancing_front_pass(mesh, 1, {-1, -1, -1}, {2, 2, 2}, pass, kClear).has_value()) << pass;
    EXPECT_EQ(mesh.open_elements().size(), 2u) << pass;
    EXPECT_TRUE(mesh.volume_elements().empty()) << pass;
  }
}

// A hundred such triangles far apart: 200 open faces and no element, so the
// front is held between thin walls from the start. Its faces above the
// attempted classes are only raised, and the pass still ends at its limits
// with every face open.
TEST(AdvancingFrontPass, AnUnclosableHeldFrontEndsAtTheClassLimit) {
  for (const std::uint32_t pass : {1u, 10u}) {
    std::vector<Vector3> points;
    for (int k = 0; k < 100; ++k) {
      const double x = 3.0 * k;
      points.insert(points.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
    }
    Mesh mesh = test_fixtures::mesh_with_points(points);
    mesh.add_face_descriptor({1, 1});
    for (PointIndex k = 0; k < 100; ++k) mesh.add_surface_element({{3 * k + 1, 3 * k + 2, 3 * k + 3}, 1});
    mesh.calculate_surfaces_of_node();
    ASSERT_TRUE(advancing_front_pass(mesh, 1, {-1, -1, -1}, {300, 2, 2}, pass, kClear).has_value());
    EXPECT_TRUE(thin_walls::held_between_walls(mesh.open_elements().size(), mesh.volume_elements().size()));
    EXPECT_EQ(mesh.open_elements().size(), 200u) << pass;
    EXPECT_TRUE(mesh.volume_elements().empty()) << pass;
    EXPECT_EQ(mesh.points().size(), 300u) << pass;
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::advancing_front_mesher

namespace vossic::tools::tetrahedralize::advancing_front_mesher {
namespace {

// The octahedron's faces split into four three times, pushed onto the unit
// sphere: 512 outward triangles, as a closed surface of domain 1.
Mesh sphere_surface() {
  std::vector<Vector3> points{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<std::array<PointIndex, 3>> triangles{{1, 3, 5}, {3, 2, 5}, {2, 4, 5}, {4, 1, 5},
                                                   {3, 1, 6}, {2, 3, 6}, {4, 2, 6}, {1, 4, 6}};
  for (int level = 0; level < 3; ++level) {
    std::map<std::pair<PointIndex, PointIndex>, PointIndex> middles;
    auto middle = [&](PointIndex a, PointIndex b) {
      auto [it, fresh] = middles.try_emplace(std::minmax(a, b), static_cast<PointIndex>(points.size() + 1));
      if (fresh) {
        const Vector3 m = (points[a - 1] + points[b - 1]) * 0.5;
        points.push_back(m / m.length());
      }
      return it->second;
    };
    std::vector<std::array<PointIndex, 3>> finer;
    for (const auto& [a, b, c] : triangles) {
      const PointIndex ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      finer.insert(finer.end(), {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}});
    }
    triangles = std::move(finer);
  }
  Mesh mesh = test_fixtures::mesh_with_points(points);
  mesh.add_face_descriptor({1, 0});
  for (const auto& t : triangles) mesh.add_surface_element({t, 1});
  mesh.calculate_local_mesh_size();
  mesh.calculate_surfaces_of_node();
  return mesh;
}

// More than 499 front faces: candidates come from the face grid until the
// front shrinks below that.
TEST(AdvancingFrontPass, ALargeFrontIsClosedThroughTheGrid) {
  Mesh mesh = sphere_surface();
  ASSERT_EQ(mesh.surface_elements().size(), 512u);
  double enclosed = 0.0;
  for (const SurfaceElement& s : mesh.surface_elements()) {
    enclosed += mesh.position(s.corners[0]).dot(mesh.position(s.corners[1]).cross(mesh.position(s.corners[2]))) / 6.0;
  }
  ASSERT_TRUE(advancing_front_pass(mesh, 1, {-1.1, -1.1, -1.1}, {1.1, 1.1, 1.1}, 1, kClear).has_value());
  EXPECT_TRUE(mesh.open_elements().empty());
  for (const VolumeElement& e : mesh.volume_elements()) EXPECT_LT(star_fixtures::triple_product(mesh, e.corners), -1e-9);
  EXPECT_NEAR(star_fixtures::total_absolute_volume(mesh), enclosed, 1e-9 * enclosed);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::advancing_front_mesher
