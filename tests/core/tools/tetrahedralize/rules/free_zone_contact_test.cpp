/*
 * Checks when a triangle counts as touching a rule's free zone, and where that zone lies for given
 * old points and scale. zone_of builds a rule whose zone equals the points it gets, so expected
 * answers can be worked out by hand. Its order matters: tables, zone points and free sets come
 * first, then set_free_zone_transformation places zone and planes, and triangle_contact reads the
 * result. The last two tests change a finished rule or start from a bare one, to reach collapsed,
 * flat and absent sets and the blend towards the limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/tools/tetrahedralize/rules/volume_rule.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// A rule whose free zone is exactly its old points, placed where they are
// read: one free set of all of them.
VolumeRule zone_of(const std::vector<Vector3>& points) {
  VolumeRule rule;
  const std::size_t n = points.size();
  rule.points = points;
  rule.old_point_count = static_cast<std::uint32_t>(n);
  rule.zone_table = DenseMatrix(n, n);
  // Identity tables give zone point k the full weight of old point k. Since both tables agree,
  // blending them at scale 6.0 leaves the points where they were read.
  for (std::size_t k = 0; k < n; ++k) rule.zone_table.at(k, k) = 1.0;
  rule.limit_table = rule.zone_table;
  rule.free_zone_points = points;
  std::vector<std::uint32_t> all;
  for (std::size_t k = 0; k < n; ++k) {
    all.push_back(static_cast<std::uint32_t>(k + 1));
    rule.zone_corners.push_back(static_cast<std::uint32_t>(k + 1));
  }
  // The set must be in place before the transformation, which rewrites the planes of the rule's
  // sets.
  rule.free_sets.push_back(free_set(all, points));
  rule.set_free_zone_transformation(points, 6.0);
  return rule;
}

// The corner tetrahedron: faces z = 0 (outside +z), y = 0, x = 0 and the
// slanted face x + y − z = 1.
const std::vector<Vector3> kTetrahedron{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}};

// old_points gives, for each triangle corner, the one-based number of the zone point it shares, or
// 0 where it shares none.
struct Case {
  const char* what;
  Vector3 q0, q1, q2;
  std::array<std::uint32_t, 3> old_points;
  ZoneContact expected;
};

TEST(FreeZoneContact, TetrahedralSetTellsTouchingFromReachingIn) {
  const VolumeRule rule = zone_of(kTetrahedron);
  const Vector3 p1 = kTetrahedron[0], p2 = kTetrahedron[1], p3 = kTetrahedron[2], p4 = kTetrahedron[3];
  // Shared corners alone are no contact; the triangle must enter the set. In the case found by the
  // search, x and y each reach 0.5, so no single face separates the triangle, yet its x + y stays
  // at or below -0.5 while the set has x + y of 0 or more.
  const Case cases[] = {
      {"three shared: a hull face", p1, p2, p3, {1, 2, 3}, ZoneContact::Clear},
      {"three shared: a hull face in another order", p2, p1, p4, {2, 1, 4}, ZoneContact::Clear},
      {"two shared: apex outside the y = 0 face", p1, p2, {0.5, -0.5, -0.5}, {1, 2, 0}, ZoneContact::Clear},
      {"two shared: apex outside the z = 0 face", {0.5, 0.5, 0.5}, p1, p2, {0, 1, 2}, ZoneContact::Clear},
      {"two shared: apex inside both faces", p1, {0.3, 0.3, -0.3}, p2, {1, 0, 2}, ZoneContact::Contact},
      {"one shared: leaning out over z = 0", p1, {0.5, -0.2, 0.5}, {-0.2, 0.5, 0.5}, {1, 0, 0}, ZoneContact::Clear},
      {"one shared: reaching into the set", p1, {0.3, 0.2, -0.3}, {0.1, 0.4, -0.2}, {1, 0, 0}, ZoneContact::Contact},
      // Every face at the corner cuts these wedges: the test narrows them.
      {"one shared: a wedge straddling all faces, outside", p1, {1, -0.5, 0.3}, {-0.5, 1, -0.1}, {1, 0, 0},
       ZoneContact::Clear},
      {"one shared: a wedge straddling all faces, inside", p1, {1, -0.5, -0.5}, {-0.5, 1, -0.5}, {1, 0, 0},
       ZoneContact::Contact},
      {"none shared: far away", {5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {0, 0, 0}, ZoneContact::Clear},
      {"none shared: beside the slanted face", {1, 1, 0}, {1, 1, -1}, {2, 0, -1}, {0, 0, 0}, ZoneContact::Clear},
      {"none shared: a corner 1e-4 inside",
       {0.25, 0.25, -1e-4},
       {0.25, 0.25, 1},
       {0.5, 0.5, 1},
       {0, 0, 0},
       ZoneContact::Contact},
      {"none shared: through the middle, corners outside",
       {-1, -1, -0.25},
       {5, -1, -0.25},
       {-1, 5, -0.25},
       {0, 0, 0},
       ZoneContact::Contact},
      {"none shared: beside the set, found by the search",
       {-1, 0.5, -0.25},
       {0.5, -1, -0.25},
       {-1, -1, -0.25},
       {0, 0, 0},
       ZoneContact::Clear},
      {"none shared: one plane apart from a corner",
       {-0.5, 0.2, -0.2},
       {-0.5, 3, -0.2},
       {-3, 0.2, -0.2},
       {0, 0, 0},
       ZoneContact::Clear},
  };
  for (const Case& c : cases) EXPECT_EQ(rule.triangle_contact({c.q0, c.q1, c.q2}, c.old_points), c.expected) << c.what;
}

TEST(FreeZoneContact, ATripleThatIsNoHullFaceCutsThroughTheSet) {
  // A square pyramid: the diagonal plane through the apex is no hull face.
  const std::vector<Vector3> pyramid{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, -1}};
  const VolumeRule rule = zone_of(pyramid);
  // Both triples share three corners, so the count cannot decide. The plane x = y through 1, 3 and
  // 5 has points 2 and 4 on opposite sides, while points 3 and 4 lie on one side of 1-2-5.
  EXPECT_EQ(rule.triangle_contact({pyramid[0], pyramid[2], pyramid[4]}, {1, 3, 5}), ZoneContact::Contact);
  EXPECT_EQ(rule.triangle_contact({pyramid[0], pyramid[1], pyramid[4]}, {1, 2, 5}), ZoneContact::Clear);
}

TEST(FreeZoneContact, SetsWithoutRealPlanesAreContact) {
  const std::array<Vector3, 3> far{Vector3{5, 5, 5}, Vector3{6, 5, 5}, Vector3{5, 6, 5}};
  VolumeRule collapsed = zone_of(kTetrahedron);
  // This plane evaluates to -1 everywhere, which counts as inside, so it can never separate the
  // far triangle from the set.
  for (Plane& plane : collapsed.free_sets[0].planes) plane = {0, 0, 0, -1};
  EXPECT_EQ(collapsed.triangle_contact(far, {0, 0, 0}), ZoneContact::Contact);

  VolumeRule two_points = zone_of({{0, 0, 0}, {1, 0, 0}});
  // Two points enclose no volume, so their set has no planes and reads as contact, whereas a rule
  // without sets reads as clear.
  EXPECT_TRUE(two_points.free_sets[0].planes.empty());
  EXPECT_EQ(two_points.triangle_contact(far, {0, 0, 0}), ZoneContact::Contact);

  VolumeRule no_sets = zone_of(kTetrahedron);
  no_sets.free_sets.clear();
  EXPECT_EQ(no_sets.triangle_contact(far, {0, 0, 0}), ZoneContact::Clear);
}

TEST(FreeZoneContact, TheZoneMovesFromItsFullSizeToItsLimit) {
  VolumeRule rule;
  rule.zone_table = DenseMatrix(1, 1, {2.0});
  rule.limit_table = DenseMatrix(1, 1, {1.0});
  const std::vector<Vector3> positions{{1, 0, -1}};
  // Level 1 (scale 6) weighs the full zone with 1/11.
  rule.set_free_zone_transformation(positions, 6.0);
  ASSERT_EQ(rule.transformed_zone.size(), 1u);
  // The limit gets the other 10/11, so x is 10/11 · 1 + 1/11 · 2 = 12/11, about 1.09; z mirrors it
  // because the old point lies at z = -1.
  EXPECT_DOUBLE_EQ(rule.transformed_zone[0].x, 10.0 / 11.0 + 2.0 / 11.0);
  EXPECT_DOUBLE_EQ(rule.transformed_zone[0].z, -(10.0 / 11.0 + 2.0 / 11.0));
  EXPECT_EQ(rule.zone_box_min, rule.transformed_zone[0]);
  EXPECT_EQ(rule.zone_box_max, rule.transformed_zone[0]);

  // Zones written as points have zero tables: they collapse to the origin
  // with planes that hold every point.
  VolumeRule explicit_zone = zone_of(kTetrahedron);
  explicit_zone.zone_table = DenseMatrix(4, 4);
  explicit_zone.limit_table = DenseMatrix(4, 4);
  explicit_zone.set_free_zone_transformation(kTetrahedron, 6.0);
  for (const Vector3& z : explicit_zone.transformed_zone) EXPECT_EQ(z, (Vector3{}));
  for (const Plane& plane : explicit_zone.free_sets[0].planes) EXPECT_EQ(plane, (Plane{0, 0, 0, -1}));
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::rules
