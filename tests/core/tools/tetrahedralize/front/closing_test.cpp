/*
 * Checks the geometric groundwork around one base face. The transform must carry the face into a
 * scaled reference frame and back, with the batch version matching the single one bit for bit. The
 * other cases combine a base face with the mesh's local sizes and a level, and ask which points
 * may be used and whether a rule's new points fit; up to level 3 tiny sizes refuse, from level 4
 * on they do not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/front/advancing_front_mesher.hpp"
#include "core/tools/tetrahedralize/front/reference_transform.hpp"

namespace vossic::tools::tetrahedralize::advancing_front_mesher {
namespace {

using rules::PointPermission;

TEST(ReferenceTransform, TheBaseFaceLiesInTheXyPlaneScaledByH) {
  const Vector3 a{1, 2, 3}, b{1, 2, 5}, c{1, 4, 3};
  const double h = 2.0;
  const ReferenceTransform t = ReferenceTransform::create(a, b, c, h);
  EXPECT_EQ(t.reference(a), (Vector3{0, 0, 0}));
  EXPECT_NEAR((t.reference(b) - Vector3{1, 0, 0}).length(), 0.0, 1e-15);
  EXPECT_NEAR((t.reference(c) - Vector3{0, 1, 0}).length(), 0.0, 1e-15);
  // The face's right-hand normal, (b − a) × (c − a) along −x, maps to +z.
  EXPECT_NEAR((t.reference({0, 2, 3}) - Vector3{0, 0, 0.5}).length(), 0.0, 1e-15);
  // Going there and back must return the point. The tolerance is wider than above because the
  // coordinates are larger.
  for (const Vector3 p : {Vector3{0.3, -7, 2}, Vector3{10, 10, -10}}) {
    EXPECT_NEAR((t.world(t.reference(p)) - p).length(), 0.0, 1e-13);
  }
}

TEST(ReferenceTransform, AllPointsAtOnceGiveTheBitsOfOneAtATime) {
  const ReferenceTransform t = ReferenceTransform::create({0.1, -2, 3.7}, {1.3, -1.1, 2.9}, {0.4, 0.6, 3.3}, 0.37);
  std::vector<Vector3> points;
  for (int k = 0; k < 7; ++k) points.push_back({0.3 * k - 1.1, -0.0, 1.0 / (k + 1)});
  // Every count from none on, so that the last point runs alone and paired.
  for (std::size_t count = 0; count <= points.size(); ++count) {
    std::vector<Vector3> out(count);
    t.reference_all(std::span(points).first(count), out);
    for (std::size_t k = 0; k < count; ++k) {
      const Vector3 one = t.reference(points[k]);
      // Bits are compared because == would treat -0.0 and 0.0 as equal; the negative zeros in the
      // input are there to bring out such a difference.
      EXPECT_EQ(std::memcmp(&out[k], &one, sizeof one), 0) << count << " " << k;
    }
  }
}

// A base face of two local points with a local size of 1: one where the
// wanted size is tiny, one where it is large.
struct SizedFront {
  Mesh mesh;
  BaseFace base;
};

SizedFront sized_front() {
  SizedFront f;
  f.mesh.set_local_mesh_size(LocalMeshSize::create({0, 0, 0}, {16, 16, 16}, 0.3));
  // Makes the wanted size tiny around the first point only; the second lies far enough away to
  // keep a large one.
  f.mesh.local_mesh_size()->set_mesh_size({1, 1, 1}, 0.01);
  f.base.points = {{1, 1, 1}, {15, 15, 15}};
  f.base.local_size = 1.0;
  f.base.centroid = {0, 0, 0};
  f.base.reach = 1.0;
  return f;
}

std::vector<PointPermission> permissions_of(const BaseFace& base, const Mesh& mesh, std::uint32_t level) {
  // Stale entries in the list handed over must not survive.
  std::vector<PointPermission> permissions(5, PointPermission::Behind);
  point_permissions(base, mesh, level, permissions);
  return permissions;
}

TEST(PointPermissions, SmallSizesAreRefusedOnlyUpToLevelThree) {
  const SizedFront f = sized_front();
  // The two sizes must lie on either side of 0.08, or the different permissions expected below
  // would mean nothing.
  ASSERT_LE(f.mesh.local_mesh_size()->mesh_size({1, 1, 1}), 0.08);
  ASSERT_GT(f.mesh.local_mesh_size()->mesh_size({15, 15, 15}), 0.08);
  EXPECT_EQ(permissions_of(f.base, f.mesh, 3), (std::vector{PointPermission::Refused, PointPermission::Allowed}));
  EXPECT_EQ(permissions_of(f.base, f.mesh, 4), (std::vector{PointPermission::Allowed, PointPermission::Allowed}));
  Mesh without_sizes;
  // A mesh without local sizes has nothing to refuse by, so even level 1 allows both points.
  EXPECT_EQ(permissions_of(f.base, without_sizes, 1),
            (std::vector{PointPermission::Allowed, PointPermission::Allowed}));
}

TEST(FitsBaseFace, CornersBeyondTheReachOrTinySizesDoNotFit) {
  SizedFront f = sized_front();
  f.base.points = {{0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5}};
  f.base.local_size = 0.1;
  rules::RuleApplication application;
  // Corners 1 to 3 are the base's points, and 4 is the new point that follows them.
  application.elements = {{1, 2, 3, 4}};
  struct Case {
    const char* name;
    Vector3 new_point;
    std::uint32_t level;
    bool fits;
  } cases[] = {
      {"within reach, sizes fine", {-0.3, -0.3, -0.3}, 4, true},
      {"beyond the reach", {-0.9, -0.5, -0.3}, 4, false},
      {"within reach, sizes fine at level 3", {-0.3, -0.3, -0.3}, 3, true},
  };
  // The point refused here is about 1.07 from the centroid, beyond the reach of 1, though none of
  // its coordinates is. It is tried at level 4, so the sizes play no part.
  for (const Case& c : cases) {
    application.new_points = {c.new_point};
    EXPECT_EQ(fits_base_face(application, f.base, f.mesh, c.level), c.fits) << c.name;
  }
  // At level 3 a box reaching the tiny sizes near (1, 1, 1) is refused.
  f.base.points = {{0.9, 1, 1}, {1, 0.9, 1}, {1, 1, 0.9}};
  // The centroid moves along with the points, which keeps the new one, about 0.17 away, within
  // reach. The refusal at level 3 is then due to the sizes alone, as level 4 confirms.
  f.base.centroid = {1, 1, 1};
  application.new_points = {{1.1, 1.1, 1.1}};
  EXPECT_FALSE(fits_base_face(application, f.base, f.mesh, 3));
  EXPECT_TRUE(fits_base_face(application, f.base, f.mesh, 4));
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::advancing_front_mesher
