/*
 * Checks what a volume rule derives from its written form: coefficient tables, distances from the
 * base face, free sets, the closed-surface test and the placing of zone points. Some tests compile
 * a rule from fixture text or take the built-in set, others build points or a rule by hand so that
 * the expected result can be worked out on paper. Numbers of points and faces count from 1, while
 * rows and columns of tables count from 0.
 */
#include "core/tools/tetrahedralize/rules/volume_rule.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/tools/tetrahedralize/rules/rule_parser.hpp"
#include "tests/core/tools/tetrahedralize/rules/rule_fixtures.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// Returns the first rule of the text. A parse error is recorded as a failure but does not stop the
// caller, which then goes on with an empty rule.
VolumeRule compile(std::string_view text) {
  auto set = parse_rules(text);
  EXPECT_TRUE(set.has_value()) << (set ? "" : debug_string(set.error()));
  if (!set || set->rules.empty()) return {};
  return set->rules[0];
}

TEST(VolumeRule, FreeTetrahedronCompilesToItsTables) {
  const VolumeRule rule = compile(fixtures::kFreeTetrahedron);
  ASSERT_EQ(rule.transformation.rows, 3u);
  ASSERT_EQ(rule.transformation.columns, 9u);
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 9; ++c) {
      // Rows are the x, y, z of the one new point, columns the x, y, z of old points 1 to 3 in
      // turn. Its x takes 0.333 from columns 0, 3 and 6, its y from 1, 4 and 7, and its z row is
      // zero.
      const bool weighted = (r == 0 && c % 3 == 0) || (r == 1 && c % 3 == 1);
      EXPECT_EQ(rule.transformation.at(r, c), weighted ? 0.3330000042915344 : 0.0) << r << "," << c;
    }
  }
  EXPECT_EQ(rule.zone_table.rows, 7u);
  EXPECT_EQ(rule.zone_table.columns, 4u);
  EXPECT_EQ(rule.limit_table, rule.zone_table);
  // The first three zone points coincide with rule points 1 to 3; 0 marks a zone point that is no
  // corner of the rule.
  EXPECT_EQ(rule.zone_corners, (std::vector<std::uint32_t>{1, 2, 3, 0, 0, 0, 0}));
  ASSERT_EQ(rule.free_sets.size(), 1u);
  EXPECT_EQ(rule.free_sets[0].points, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
  // A closed triangulated hull over 7 points has 2 * 7 - 4 = 10 triangles and 10 * 3 / 2 = 15
  // edges, with one neighbour check per edge and one plane per triangle.
  EXPECT_EQ(rule.free_sets[0].triangles.size(), 10u);
  EXPECT_EQ(rule.free_sets[0].neighbour_checks.size(), 15u);
  EXPECT_EQ(rule.free_sets[0].planes.size(), 10u);
  // The coefficients are read in single precision.
  const Vector3 fourth = rule.free_zone_points[3];
  EXPECT_DOUBLE_EQ(fourth.x, 0.5000000074505806);
  EXPECT_DOUBLE_EQ(fourth.y, 0.287600004285574);
  EXPECT_DOUBLE_EQ(fourth.z, -1.305600019454956);
  EXPECT_EQ(rule.checks, (std::vector<RuleTetrahedron>{{1, 2, 3, 4}}));
  EXPECT_EQ(rule.point_distances, (std::vector<std::int32_t>{0, 0, 0}));
  // Compiling places nothing; the transformed zone is filled only when the rule is laid on actual
  // points.
  EXPECT_TRUE(rule.transformed_zone.empty());
}

TEST(VolumeRule, DistancesCountStepsFromTheFirstFace) {
  const VolumeRule rule = compile(fixtures::kFourTetrahedronNonConvex);
  EXPECT_EQ(rule.point_distances, (std::vector<std::int32_t>{0, 0, 0, 1, 1}));
  EXPECT_EQ(rule.face_distances, (std::vector<std::int32_t>{0, 1, 2, 1}));
  EXPECT_EQ(rule.free_sets.size(), 4u);
  EXPECT_TRUE(rule.has_flag('l'));
  EXPECT_FALSE(rule.has_flag('c'));

  // An old point that no old face reaches keeps the unreached distance; an
  // edge brings it one step beyond its other end.
  const auto lonely = [](std::string_view edges) {
    // Point 4 is an old point outside the only old face, so the new point gets number 5. The edge
    // section goes between the old faces and the new points.
    return "rule \"lonely\"\nmappoints (0, 0, 0); (1, 0, 0); (0.5, 0.866, 0); (0.5, 0.3, -2);\n"
           "mapfaces (1, 2, 3) del;\n" +
           std::string(edges) +
           "newpoints (0.5, 0.288, -0.816);\nnewfaces (5, 1, 2); (5, 2, 3); (5, 3, 1);\n"
           "elements (1, 2, 3, 5);\nfreezone2 { 1 P1 }; { 1 P2 }; { 1 P3 }; { 1 P5 };\nendrule\n";
  };
  EXPECT_EQ(compile(lonely("")).point_distances, (std::vector<std::int32_t>{0, 0, 0, kUnreachedDistance}));
  // Point 3 lies on the base face at distance 0, so the edge gives point 4 distance 1.
  EXPECT_EQ(compile(lonely("mapedges (4, 3);\n")).point_distances, (std::vector<std::int32_t>{0, 0, 0, 1}));
}

TEST(VolumeRule, FacesCloseUpOnlyAsAClosedSurface) {
  VolumeRule rule;
  rule.points = {{0, 0, 0}, {1, 0, 0}, {0.5, 0.866, 0}, {0.5, 0.288, -0.816}};
  rule.old_point_count = 3;
  rule.old_face_count = 1;
  // Deleted and new faces run a shared edge the same way, 1 to 2 in both (1,2,3) and (4,1,2),
  // while two new faces run theirs in opposite ways: 4 to 1 in (4,1,2), 1 to 4 in (4,3,1).
  rule.faces = {{1, 2, 3}, {4, 1, 2}, {4, 2, 3}, {4, 3, 1}};
  rule.deleted_faces = {1};
  EXPECT_TRUE(rule.faces_close_up());

  struct Case {
    const char* what;
    void (*change)(VolumeRule&);
  };
  const Case cases[] = {
      {"a new face left out", [](VolumeRule& r) { r.faces.pop_back(); }},
      {"the base face kept", [](VolumeRule& r) { r.deleted_faces.clear(); }},
      {"a new face turned round",
       [](VolumeRule& r) {
         // The same corners as before, but now 4 to 1 is run twice in one direction, so the edges
         // no longer cancel.
         r.faces[3] = {4, 1, 3};
       }},
  };
  for (const Case& c : cases) {
    VolumeRule changed = rule;
    c.change(changed);
    EXPECT_FALSE(changed.faces_close_up()) << c.what;
  }
}

TEST(VolumeRule, AFreeSetOfFourPointsIsATetrahedron) {
  const std::vector<Vector3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}};
  // The fifth position is not listed and must not enter the hull.
  const FreeSet set = free_set({1, 2, 3, 4}, positions);
  ASSERT_EQ(set.triangles.size(), 4u);
  EXPECT_EQ(set.neighbour_checks.size(), 6u);
  // Each triangle's right-hand normal points away from the fourth corner.
  for (const auto& [a, b, c] : set.triangles) {
    // The four numbers add up to 10, so the triangle (1,2,4) leaves corner 3.
    std::uint32_t other = 10 - a - b - c;
    const Vector3 pa = positions[a - 1];
    const Vector3 n = (positions[b - 1] - pa).cross(positions[c - 1] - pa);
    EXPECT_LT(n.dot(positions[other - 1] - pa), 0.0);
  }
  // Points that lie on a hull face give both orientations of it.
  const std::vector<Vector3> flat{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(free_set({1, 2, 3}, flat).triangles.size(), 2u);
}

TEST(VolumeRule, ExplicitZonesKeepZeroTables) {
  const RuleSet& set = tetrahedron_rules();
  // Index 8 is the ninth rule of the text; a rule inserted before it would shift this.
  const VolumeRule& rule = set.rules[8];  // "Octaeder 1", zone written as points
  ASSERT_EQ(rule.zone_table.rows, 6u);
  for (const double v : rule.zone_table.data) EXPECT_EQ(v, 0.0);
  for (const double v : rule.limit_table.data) EXPECT_EQ(v, 0.0);
  ASSERT_EQ(rule.free_sets.size(), 1u);
  EXPECT_GE(rule.free_sets[0].triangles.size(), 4u);
  EXPECT_EQ(rule.free_zone_points.size(), 6u);
}

TEST(VolumeRule, FiledZoneTermsPlaceTheZoneAsTheWholeTables) {
  // Every built-in rule, moved off its reference positions, is placed the
  // same to the bit from its filed nonzero terms as from its whole tables,
  // placement after placement.
  for (VolumeRule rule : tetrahedron_rules().rules) {
    // One start per table row and a final end.
    ASSERT_EQ(rule.zone_term_start.size(), rule.zone_table.rows + 1) << rule.name;
    std::vector<Vector3> positions = rule.points;
    for (std::size_t k = 0; k < positions.size(); ++k) {
      // The shift varies with the point, so a term taken from the wrong point shows: k = 4 moves
      // by (0.052, -0.007, 0.021).
      positions[k] += Vector3{0.013 * static_cast<double>(k), -0.007, 0.021 * static_cast<double>(k % 3)};
    }
    std::vector<Vector3> moved = positions;
    for (std::size_t k = 3; k < moved.size(); ++k) moved[k] += Vector3{-0.031, 0.017, 0.009};
    VolumeRule whole_tables = rule;
    // Without the starts this copy is placed from its whole tables.
    whole_tables.zone_term_start.clear();
    // Returning to the first positions shows whether an earlier placement leaves anything behind.
    for (const std::vector<Vector3>* placed : {&positions, &moved, &positions}) {
      rule.place_zone_points(*placed, 7.0);
      whole_tables.place_zone_points(*placed, 7.0);
      EXPECT_EQ(rule.transformed_zone, whole_tables.transformed_zone) << rule.name;
    }
  }
}

TEST(VolumeRule, TransformedPointsApplyTheTablePerAxis) {
  const DenseMatrix table(2, 2, {0.5, 0.5, 2.0, -1.0});
  const std::vector<Vector3> points{{1, 2, 3}, {3, 4, 5}};
  const std::vector<Vector3> result = transformed_points(table, points);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0], (Vector3{2, 3, 4}));
  // Row two is 2 * first - second: 2 - 3 = -1, 4 - 4 = 0, 6 - 5 = 1. These values are exact in
  // binary, so plain equality holds.
  EXPECT_EQ(result[1], (Vector3{-1, 0, 1}));
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::rules
