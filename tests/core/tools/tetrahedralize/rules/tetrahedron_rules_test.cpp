/*
 * Checks the built-in rule set in four independent ways: against a hand-written table of expected
 * counts, against the fixture listings of three rules, for geometric soundness at the reference
 * positions, and by applying the rules to fronts made from the rules themselves. Table, rule set
 * and winners are matched by position, so a rule added, dropped or moved in the text shifts all of
 * them together. Point and face numbers inside a rule count from 1, hence the many subtractions of
 * one. The tests that place zones or apply rules work on copies of the shared set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/collision/tetrahedron_intersection.hpp"
#include "core/tools/tetrahedralize/rules/rule_application.hpp"
#include "core/tools/tetrahedralize/rules/rule_parser.hpp"
#include "tests/core/tools/tetrahedralize/rules/rule_fixtures.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

// Expected shape of one rule, mostly as counts. A row is paired with a rule by its place in the
// table, since names repeat: "four Tetrahedron non convex (6)" stands there three times.
struct Row {
  const char* name;
  std::int32_t quality;
  const char* flags;
  std::vector<double> tolerances;  // one per old point
  std::uint32_t old_faces;
  std::size_t deleted;
  std::size_t edges;
  std::size_t new_points;
  std::size_t new_faces;
  std::size_t elements;
  // Orientation checks written in addition to the one that each element brings.
  std::size_t orientations;
  std::size_t zone_points;
  // True when the zone is written as points, which leaves the zone table all zero.
  bool explicit_zone;
  bool limit_section;
  std::size_t free_sets;  // as written; none written gives one set of all
};

// Rows stand in the order of the rules in the text. The first one reads: three tolerances and so
// three old points, one old face, which is deleted, no edges, one new point, three new faces, one
// element, no extra orientation and seven zone points.
const std::vector<Row>& table() {
  // clang-format off
  static const std::vector<Row> rows{
      {"Free Tetrahedron", 1, "", {1, 1, 1}, 1, 1, 0, 1, 3, 1, 0, 7, false, false, 0},
      {"Tetrahedron 60", 1, "c", {1, 0.5, 0.5, 0.5}, 2, 2, 0, 0, 2, 1, 0, 7, false, true, 0},
      {"Tetrahedron 60 with edge(1)", 1, "c", {1, 0.8, 0.8, 0.8}, 2, 2, 1, 0, 2, 1, 0, 6, false, true, 0},
      {"Tetrahedron Vis a Vis Point (1)", 100, "", {1, 0.5, 0.5, 0.5}, 1, 1, 0, 0, 3, 1, 0, 10, false, true, 0},
      {"Tetrahedron Vis a Vis Point with edge(1)", 1, "", {1, 0.5, 0.5, 0.5}, 1, 1, 1, 0, 3, 1, 0, 9, false, true, 0},
      {"Tetrahedron Vis a Vis Point with 2 edges (1)", 1, "", {1, 0.5, 0.5, 0.5}, 1, 1, 2, 0, 3, 1, 0, 8, false, true,
       0},
      {"Tetrahedron Vis a Vis Point with 3 edges (1)", 1, "", {1, 0.5, 0.5, 0.5}, 1, 1, 3, 0, 3, 1, 0, 7, false, true,
       0},
      {"Tetrahedron Vis a Vis Triangle (1)", 100, "", {1, 0.5, 0.5, 0.5, 0.5, 0.5}, 2, 2, 0, 0, 6, 3, 0, 9, false,
       false, 0},
      {"Octaeder 1", 100, "", {1, 0.95, 0.95, 0.5}, 2, 2, 0, 2, 6, 4, 0, 6, true, false, 0},
      {"Octaeder 2", 100, "", {1, 0.95, 0.95, 0.5, 0.5}, 2, 2, 0, 1, 6, 4, 0, 8, true, false, 0},
      {"Octaeder 2a", 100, "", {1, 0.95, 0.95, 0.5, 0.5}, 2, 2, 0, 1, 6, 4, 0, 8, true, false, 0},
      {"Pyramid 1", 100, "", {1, 1, 1, 1}, 2, 2, 0, 1, 4, 2, 0, 6, true, false, 0},
      {"Tetrahedron 2 times 60", 1, "", {1, 0.3, 0.3, 0.3}, 3, 3, 0, 0, 1, 1, 0, 5, false, true, 0},
      {"Fill Tetrahedron (1)", 1, "", {1, 0.2, 0.2, 0.2}, 4, 4, 0, 0, 0, 1, 0, 4, false, false, 0},
      {"Tetrahedron 120 (1)", 1, "", {1, 1, 1, 1}, 2, 2, 0, 1, 4, 2, 0, 6, false, true, 0},
      {"Tetrahedron 2 times 120 (1)", 100, "", {1, 1, 1, 0.8, 0.8}, 3, 3, 0, 1, 5, 3, 0, 8, false, false, 0},
      {"four Tetrahedron non convex (4)", 4, "l", {1, 0.1, 0.1, 0.1, 0.1}, 4, 4, 0, 1, 4, 4, 0, 6, false, true, 4},
      {"five Tetrahedron non convex (4)", 4, "l", {1, 0.5, 0.5, 0.5, 0.5, 0.5}, 5, 5, 0, 1, 5, 5, 0, 7, false, true,
       5},
      {"four Tetrahedron non convex (6)", 6, "l", {1, 0.5, 0.5, 0.5, 0.5}, 4, 4, 0, 1, 4, 4, 0, 6, false, true, 4},
      {"four Tetrahedron non convex (6)", 100, "", {1, 0.5, 0.5, 0.5, 0.5}, 4, 4, 0, 1, 4, 4, 5, 6, false, true, 4},
      {"three Tetrahedron non convex (4)", 4, "l", {1, 0.5, 0.5, 0.5}, 3, 3, 0, 1, 3, 3, 1, 5, false, true, 3},
      {"three Tetrahedron non convex (6)", 100, "", {1, 0.5, 0.5, 0.5}, 3, 3, 0, 1, 3, 3, 1, 5, false, true, 3},
      {"four Tetrahedron non convex (6)", 100, "", {1, 0.5, 0.5, 0.5, 0.5}, 4, 4, 0, 1, 4, 4, 2, 6, true, false, 4},
      {"Tetrahedron 2 in 60 (12)", 100, "", {1, 0.5, 0.5, 0.5}, 2, 2, 0, 1, 4, 2, 0, 5, false, true, 2},
      {"Tetrahedron 120, but more than 180 (13)", 100, "", {1, 1, 1, 1}, 2, 1, 0, 1, 3, 1, 0, 4, true, false, 0},
      {"Free Tetrahedron (14)", 100, "", {1, 1, 1}, 1, 1, 0, 1, 3, 1, 0, 4, true, false, 0},
      {"Free Tetrahedron (15)", 100, "", {1, 1, 1}, 1, 1, 0, 1, 3, 1, 0, 4, true, false, 0},
  };
  // clang-format on
  return rows;
}

// Six times the signed volume of a tetrahedron given by point numbers from 1. Rule elements come
// out negative: corners (0,0,0), (1,0,0), (0,1,0), (0,0,-1) give -1, a volume of 1/6.
double triple(const std::vector<Vector3>& p, const RuleTetrahedron& t) {
  const Vector3& a = p[t[0] - 1];
  return (p[t[1] - 1] - a).dot((p[t[2] - 1] - a).cross(p[t[3] - 1] - a));
}

geometry::tetrahedron::Tetrahedron corners(const VolumeRule& rule, const RuleTetrahedron& t) {
  return {{rule.points[t[0] - 1], rule.points[t[1] - 1], rule.points[t[2] - 1], rule.points[t[3] - 1]}};
}

// The level at which a rule is tried on its own front; a quality of 0 or less would be lifted to
// 1.
std::int32_t own_level(const VolumeRule& rule) { return std::max(rule.quality, 1); }

TEST(BuiltinRules, TheTextHoldsTheRulesOfTheTable) {
  const RuleSet& set = tetrahedron_rules();
  EXPECT_EQ(set.tolfak, 0.5);
  // Must stop the test on a mismatch, because the loop indexes the rules by the length of the
  // table.
  ASSERT_EQ(set.rules.size(), table().size());
  for (std::size_t r = 0; r < table().size(); ++r) {
    const Row& row = table()[r];
    const VolumeRule& rule = set.rules[r];
    SCOPED_TRACE("rule " + std::to_string(r + 1) + " " + row.name);
    EXPECT_EQ(rule.name, row.name);
    EXPECT_EQ(rule.quality, row.quality);
    EXPECT_EQ(std::string(rule.flags.begin(), rule.flags.end()), row.flags);
    EXPECT_EQ(rule.tolerances, row.tolerances);
    EXPECT_EQ(rule.old_point_count, row.tolerances.size());
    EXPECT_EQ(rule.old_face_count, row.old_faces);
    EXPECT_EQ(rule.deleted_faces.size(), row.deleted);
    EXPECT_EQ(rule.edges.size(), row.edges);
    // Old points come first and new ones follow, so the difference is the number of new points.
    // With fewer points than old ones the unsigned difference wraps to a huge value and the check
    // still fails.
    EXPECT_EQ(rule.points.size() - rule.old_point_count, row.new_points);
    EXPECT_EQ(rule.faces.size() - rule.old_face_count, row.new_faces);
    EXPECT_EQ(rule.elements.size(), row.elements);
    // The checks hold one entry per element plus the written orientations: rule 21 has three
    // elements and one orientation, so four checks.
    EXPECT_EQ(rule.checks.size() - rule.elements.size(), row.orientations);
    EXPECT_EQ(rule.free_zone_points.size(), row.zone_points);
    const bool zero_tables = std::ranges::all_of(rule.zone_table.data, [](double v) { return v == 0.0; });
    EXPECT_EQ(zero_tables, row.explicit_zone);
    // A rule without a limit section of its own carries the zone table as its limit table, so only
    // a difference shows that one was written.
    EXPECT_EQ(rule.limit_table != rule.zone_table, row.limit_section);
    EXPECT_EQ(rule.free_sets.size(), std::max<std::size_t>(row.free_sets, 1));
    // Every rule removes the face it is laid on.
    EXPECT_NE(std::ranges::find(rule.deleted_faces, 1u), rule.deleted_faces.end());
    EXPECT_TRUE(rule.faces_close_up());
  }
}

TEST(BuiltinRules, ThePrintedRulesAreCarriedByteForByte) {
  const std::string_view text = tetrahedron_rule_text();
  EXPECT_TRUE(text.starts_with("tolfak 0.5\n"));
  // The k-th rule of the text starts where its fixture starts.
  const auto rule_start = [&text](std::size_t k) {
    // Stepping one past each hit keeps find from returning it again. For k = 2 the first hit has
    // seen = 0 and is passed over, the second has seen = 1 and is returned. The quote in the
    // pattern keeps "endrule" from counting, and too few rules give npos.
    std::size_t at = 0;
    for (std::size_t seen = 0;; ++seen, ++at) {
      at = text.find("rule \"", at);
      if (at == std::string_view::npos || seen + 1 == k) return at;
    }
  };
  struct Case {
    std::size_t number;
    std::string_view listing;
  };
  for (const Case& c : {Case{1, fixtures::kFreeTetrahedron}, Case{2, fixtures::kTetrahedron60},
                        Case{17, fixtures::kFourTetrahedronNonConvex}}) {
    const std::size_t at = rule_start(c.number);
    // Has to end the test here, since substr throws for a start beyond the text.
    ASSERT_NE(at, std::string_view::npos) << c.number;
    EXPECT_EQ(text.substr(at, c.listing.size()), c.listing) << "rule " << c.number;
  }
}

TEST(BuiltinRules, EveryRuleIsSoundAtItsReferencePositions) {
  // A copy, because placing the free zone below changes the rule.
  RuleSet set = tetrahedron_rules();
  for (std::size_t r = 0; r < set.rules.size(); ++r) {
    VolumeRule& rule = set.rules[r];
    SCOPED_TRACE("rule " + std::to_string(r + 1) + " " + rule.name);
    // Each reads the front's distances only near the base face, where they
    // are found without sweeping the whole front.
    EXPECT_TRUE(rule.shallow_distances);
    // The margin rejects flat tetrahedra as well as wrongly turned ones.
    for (const RuleTetrahedron& t : rule.checks) EXPECT_LT(triple(rule.points, t), -1e-9);
    // The elements fill disjoint parts of the space they close.
    for (std::size_t a = 0; a < rule.elements.size(); ++a) {
      for (std::size_t b = a + 1; b < rule.elements.size(); ++b) {
        EXPECT_FALSE(collision::tetrahedron_intersection::tetrahedrons_overlap(corners(rule, rule.elements[a]),
                                                                               corners(rule, rule.elements[b])))
            << "elements " << a + 1 << " and " << b + 1;
      }
    }
    // … and together exactly the volume the deleted and new faces enclose
    // (deleted faces face out of the elements, new faces into them).
    double filled = 0.0;
    // Subtracted because the triple products of sound elements are negative, which makes the sum a
    // positive volume.
    for (const RuleTetrahedron& t : rule.elements) filled -= triple(rule.points, t) / 6.0;
    double enclosed = 0.0;
    // Signed volume of the tetrahedron between a face and the origin; over a closed surface these
    // add up to the enclosed volume wherever the origin lies. For points (0,0,0), (1,0,0),
    // (0.5,0.866,0), (0.5,0.288,-0.816) only the new face (4,2,3) counts: its cone is about
    // -0.118, so enclosed becomes 0.118, the element's volume.
    const auto cone = [&rule](const RuleFace& f) {
      return rule.points[f[0] - 1].dot(rule.points[f[1] - 1].cross(rule.points[f[2] - 1])) / 6.0;
    };
    for (const std::uint32_t d : rule.deleted_faces) enclosed += cone(rule.faces[d - 1]);
    // Old faces that stay are left out of both sums; rule 25 has two old faces and deletes one.
    for (std::size_t n = rule.old_face_count; n < rule.faces.size(); ++n) enclosed -= cone(rule.faces[n]);
    EXPECT_NEAR(filled, enclosed, 1e-12);
    // Comes before the containment test so that the new points are measured against the zone as
    // placed for the reference positions.
    rule.set_free_zone_transformation(rule.points, own_level(rule) + 5.0);
    for (std::size_t j = rule.old_point_count; j < rule.points.size(); ++j) {
      // The free sets together form the zone, so one set holding the point is enough.
      EXPECT_TRUE(
          std::ranges::any_of(rule.free_sets, [&](const FreeSet& s) { return inside_free_set(s, rule.points[j]); }))
          << "new point " << j + 1;
    }
  }
}

// The front a rule is made for: its old faces and old points at their
// reference positions, and for every edge the rule asks for that its old
// faces lack, one more front face on that edge whose third point lies
// outward, beyond the edge from the centre of the rule's points.
struct OwnFront {
  std::vector<Vector3> points;
  std::vector<PointPermission> permissions;
  std::vector<std::array<std::uint32_t, 3>> faces;

  explicit OwnFront(const VolumeRule& rule)
      : points(rule.points.begin(), rule.points.begin() + rule.old_point_count),
        faces(rule.faces.begin(), rule.faces.begin() + rule.old_face_count) {
    Vector3 centre;
    for (const Vector3& p : rule.points) centre += p / static_cast<double>(rule.points.size());
    for (const RuleEdge& edge : rule.edges) {
      // The search runs over the faces added so far too, so an edge listed twice gets a single
      // extra face.
      const bool on_old_face = std::ranges::any_of(faces, [&edge](const auto& f) {
        return std::ranges::find(f, edge[0]) != f.end() && std::ranges::find(f, edge[1]) != f.end();
      });
      if (on_old_face) continue;
      // Mirrors the centre through the middle of the edge: for the edge (0,0,0) to (1,0,0) and the
      // centre (0.5,0.3,0) the new point is (0.5,-0.3,0).
      points.push_back(points[edge[0] - 1] + points[edge[1] - 1] - centre);
      // After the push the size is the new point's number counted from 1, so the point must be
      // added before its face.
      faces.push_back({edge[0], edge[1], static_cast<std::uint32_t>(points.size())});
    }
    // Done last, when the points added for edges are counted as well.
    permissions.assign(points.size(), PointPermission::Allowed);
  }

  LocalFront view() const { return {points, permissions, faces, faces.size()}; }
};

// Which rule closes each rule's own front at the rule's own level (its
// quality, at least 1); an earlier rule of equal or smaller error shadows it.
// Every rule alone closes its own front as well.
TEST(BuiltinRules, EachRulesOwnFrontIsClosed) {
  // Rule numbers from 1: the winner for the front of rule 1, 2, … 27.
  // clang-format off
  const std::size_t winners[27] = {1, 2, 3, 4, 5, 6, 7, 26, 25, 25, 25, 1, 2, 2,
                                   15, 25, 5, 1, 15, 15, 2, 2, 15, 2, 1, 1, 1};
  // clang-format on
  const RuleSet& shared = tetrahedron_rules();
  for (std::size_t r = 0; r < shared.rules.size(); ++r) {
    const VolumeRule& own = shared.rules[r];
    SCOPED_TRACE("rule " + std::to_string(r + 1) + " " + own.name);
    const OwnFront front(own);
    // A fresh copy for each front, so that nothing one application leaves in the rules can
    // influence the next.
    RuleSet copy = shared;
    const auto application = copy.apply(front.view(), own_level(own), 0);
    ASSERT_TRUE(application.has_value());
    // The index in the result counts from 0 and the winners from 1. The front of rule 8, for
    // instance, is closed by rule 26.
    EXPECT_EQ(application->rule + 1, winners[r]) << copy.rules[application->rule].name;
    RuleSet alone;
    alone.tolfak = shared.tolfak;
    // Rule 9 loses its own front to rule 25, so the run above says nothing about whether rule 9
    // works; with no competitor it has to close the front itself.
    alone.rules = {own};
    EXPECT_TRUE(alone.apply(front.view(), own_level(own), 0).has_value()) << "alone";
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::rules
