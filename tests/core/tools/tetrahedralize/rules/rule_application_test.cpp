/*
 * Applies rules to small hand-made fronts and checks what comes back: the chosen rule, new points
 * and faces, deleted faces and elements. A Front holds the points, permissions and faces, its view
 * goes to apply together with a quality level and a rotation, and an empty result means that no
 * rule fitted. The tests take the conditions in turn: level, tolerance, permissions, flags and an
 * occupied free zone. Two tests look inside the search, one by filling a mapping by hand for
 * evaluate_mapping and one by comparing prepared distances, and another checks that a search kept
 * between calls changes no result.
 */
#include "core/tools/tetrahedralize/rules/rule_application.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/tools/tetrahedralize/rules/mapping_evaluation.hpp"
#include "core/tools/tetrahedralize/rules/rule_parser.hpp"
#include "tests/core/tools/tetrahedralize/rules/rule_fixtures.hpp"

namespace vossic::tools::tetrahedralize::rules {
namespace {

using Face = std::array<std::uint32_t, 3>;

// The base corners sit where the free tetrahedron and apex rules put points 1 to 3, and kApex
// where they put point 4, so a front built from them has no displacement.
const Vector3 kP1{0, 0, 0}, kP2{1, 0, 0}, kP3{0.5, 0.866, 0}, kApex{0.5, 0.288, -0.816};

// A local front owned by the test.
struct Front {
  std::vector<Vector3> points;
  std::vector<PointPermission> permissions;
  std::vector<Face> faces;

  Front(std::vector<Vector3> p, std::vector<Face> f) : points(std::move(p)), faces(std::move(f)) {
    permissions.assign(points.size(), PointPermission::Allowed);
  }
  // Counts every face as near; tests that need a smaller near count set it themselves.
  LocalFront view() const { return {points, permissions, faces, faces.size()}; }
};

RuleSet rules_of(const std::string& text) {
  auto set = parse_rules(text);
  EXPECT_TRUE(set.has_value()) << (set ? "" : debug_string(set.error()));
  // EXPECT does not end the function, so a failed parse must yield an empty set instead of reading
  // a missing value.
  return set ? *set : RuleSet{};
}

// A free tetrahedron over the base face whose apex is an old point of the
// given tolerance that no old face fixes.
std::string apex_rule(const std::string& tolerance, const std::string& flags) {
  // flags must be a complete section with its semicolon, or empty. The single old face leaves out
  // point 4, so the search has to find the apex among the loose points.
  return "tolfak 0.5\nrule \"apex\"\nquality 1\n" + flags +
         "mappoints (0, 0, 0); (1, 0, 0); (0.5, 0.866, 0); (0.5, 0.288, -0.816) { " + tolerance +
         " };\nmapfaces (1, 2, 3) del;\nnewfaces (4, 1, 2); (4, 2, 3); (4, 3, 1);\nelements (1, 2, 3, 4);\n"
         "freezone2 { 1 P1 }; { 1 P2 }; { 1 P3 }; { 1 P4 };\nendrule\n";
}

TEST(RuleApplication, ABaseFaceAloneGetsAFreeTetrahedron) {
  RuleSet set = tetrahedron_rules();
  const Front front({kP1, kP2, kP3}, {{1, 2, 3}});
  const auto application = set.apply(front.view(), 1, 0);
  ASSERT_TRUE(application.has_value());
  EXPECT_EQ(application->rule, 0u);
  ASSERT_EQ(application->new_points.size(), 1u);
  const Vector3 apex = application->new_points[0];
  EXPECT_NEAR(apex.x, 0.5, 1e-3);
  EXPECT_NEAR(apex.y, 0.288, 1e-3);
  EXPECT_NEAR(apex.z, -0.816, 1e-3);
  EXPECT_EQ(application->new_faces, (std::vector<Face>{{4, 1, 2}, {4, 2, 3}, {4, 3, 1}}));
  EXPECT_EQ(application->deleted_faces, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(application->elements, (std::vector<std::array<std::uint32_t, 4>>{{1, 2, 3, 4}}));

  // New points are numbered after all local points, near or not.
  const Front wider({kP1, kP2, kP3, {9, 9, 9}, {9, 10, 9}, {10, 9, 9}}, {{1, 2, 3}, {4, 5, 6}});
  const auto numbered = set.apply(wider.view(), 1, 0);
  ASSERT_TRUE(numbered.has_value());
  EXPECT_EQ(numbered->elements[0][3], 7u);

  // The new point follows the old points' displacements through the
  // transformation: x and y by the single-precision weights, z not at all.
  const Vector3 shift{0.3, -0.2, 0.1};
  const Front moved({kP1 + shift, kP2 + shift, kP3 + shift}, {{1, 2, 3}});
  const auto followed = set.apply(moved.view(), 1, 0);
  ASSERT_TRUE(followed.has_value());
  const double weight = 0.3330000042915344;
  // All three base points shift alike, so x moves by 3 · 0.333 · 0.3, about 0.2997. The rule's
  // empty z group keeps z at -0.816 although the base rose by 0.1.
  EXPECT_NEAR(followed->new_points[0].x, 0.5 + 3 * weight * shift.x, 1e-12);
  EXPECT_NEAR(followed->new_points[0].y, 0.288 + 3 * weight * shift.y, 1e-12);
  EXPECT_EQ(followed->new_points[0].z, -0.816);

  // A rotation lays the rule's first face on the base face from another corner.
  const auto rotated = set.apply(front.view(), 1, 1);
  ASSERT_TRUE(rotated.has_value());
  // Rotation 1 puts rule points 1, 2, 3 on local points 2, 3, 1, and the new point keeps number 4.
  EXPECT_EQ(rotated->elements[0], (std::array<std::uint32_t, 4>{2, 3, 1, 4}));
}

TEST(RuleApplication, TheRegularTetrahedronMeasuresAbout0561) {
  RuleSet set = rules_of(std::string(fixtures::kFreeTetrahedron));
  const Front front({kP1, kP2, kP3}, {{1, 2, 3}});
  RuleSearch search(front.view(), set.tolfak, 1);
  EXPECT_EQ(search.best_error, 5.0f);
  EXPECT_EQ(search.tolerance_limit, 1.0);
  search.rule_index = 0;
  // The mapping is filled in by hand here: rule points 1 to 3 lie on the same local numbers, and 0
  // marks point 4, which the rule creates.
  search.point_map = {1, 2, 3, 0};
  // Rule face 1 lies on local face 1; the three new faces have no partner, shown by 0 here and by
  // rotation 3 below.
  search.face_map = {1, 0, 0, 0};
  search.face_rotation = {0, 3, 3, 3};
  search.usage = {1, 1, 1};
  search.face_taken = {1};
  evaluate_mapping(front.view(), set.rules[0], search, 1);
  ASSERT_TRUE(search.best.has_value());
  EXPECT_NEAR(search.best_error, 0.561, 1e-3);
}

TEST(RuleApplication, RulesAboveTheLevelAreNotTried) {
  const RuleSet& shared = tetrahedron_rules();
  RuleSet only_high;
  only_high.tolfak = shared.tolfak;
  // With the rule alone in its set, no easier rule can answer at level 99. The pair 99 and 100
  // shows that a rule is tried from the level equal to its quality.
  only_high.rules = {shared.rules[25]};  // "Free Tetrahedron (14)", quality 100
  const Front front({kP1, kP2, kP3}, {{1, 2, 3}});
  EXPECT_FALSE(only_high.apply(front.view(), 99, 0).has_value());
  EXPECT_TRUE(only_high.apply(front.view(), 100, 0).has_value());
}

TEST(RuleApplication, OfEqualErrorsTheFirstFoundWins) {
  // Two copies of one rule measure the same error, so index 0 in the result shows that a tie does
  // not replace the best found so far.
  RuleSet twice = rules_of(std::string(fixtures::kFreeTetrahedron) + std::string(fixtures::kFreeTetrahedron));
  ASSERT_EQ(twice.rules.size(), 2u);
  const Front front({kP1, kP2, kP3}, {{1, 2, 3}});
  const auto application = twice.apply(front.view(), 1, 0);
  ASSERT_TRUE(application.has_value());
  EXPECT_EQ(application->rule, 0u);
}

TEST(RuleApplication, ToleranceBoundsTheDistanceOfAMatchedPoint) {
  // At level 1 with tolfak 0.5 the limit is 0.5: distance² × tolerance ≤ 0.5.
  struct Case {
    const char* tolerance;
    double depth;
    bool matched;
  };
  // 0.5 · 0.99² = 0.490 passes and 0.5 · 1.01² = 0.510 fails. With 0.1 the bound lies between 2.23
  // (0.497) and 2.24 (0.502), and with 1 between 0.7 (0.490) and 0.71 (0.504).
  const Case cases[] = {
      {"0.5", 0.99, true},  {"0.5", 1.01, false}, {"0.1", 2.23, true},
      {"0.1", 2.24, false}, {"1", 0.7, true},     {"1", 0.71, false},
  };
  for (const Case& c : cases) {
    RuleSet set = rules_of(apex_rule(c.tolerance, ""));
    const Front front({kP1, kP2, kP3, kApex + Vector3{0, 0, -c.depth}}, {{1, 2, 3}});
    EXPECT_EQ(set.apply(front.view(), 1, 0).has_value(), c.matched) << c.tolerance << " at " << c.depth;
  }
}

TEST(RuleApplication, OnlyAllowedPointsAreTakenOutsideFaces) {
  // The apex rule reaches its apex as a free point; "Tetrahedron 60" reaches
  // it through its second old face.
  struct Case {
    PointPermission permission;
    bool free_point;
    bool through_face;
  };
  // Refused and Behind bar the free match alike; a point fixed by a matched front face is taken
  // whatever its permission.
  const Case cases[] = {
      {PointPermission::Allowed, true, true},
      {PointPermission::Refused, false, true},
      {PointPermission::Behind, false, true},
  };
  for (const Case& c : cases) {
    RuleSet apex = rules_of(apex_rule("0.5", ""));
    Front free_front({kP1, kP2, kP3, kApex}, {{1, 2, 3}});
    free_front.permissions[3] = c.permission;
    EXPECT_EQ(apex.apply(free_front.view(), 1, 0).has_value(), c.free_point);

    RuleSet sixty = rules_of(std::string(fixtures::kTetrahedron60));
    Front face_front({kP1, kP2, kP3, kApex}, {{1, 2, 3}, {1, 4, 2}});
    face_front.permissions[3] = c.permission;
    EXPECT_EQ(sixty.apply(face_front.view(), 1, 0).has_value(), c.through_face);
  }
}

TEST(RuleApplication, AFrontFaceOnANewFaceIsRemovedInstead) {
  RuleSet sixty = rules_of(std::string(fixtures::kTetrahedron60));
  // The rule would add 1-4-3, but the front already holds 1-3-4, the same face turned the other
  // way. The two cancel: front face 3 joins the deleted ones and 4-2-3 alone is new.
  const Front front({kP1, kP2, kP3, kApex}, {{1, 2, 3}, {1, 4, 2}, {1, 3, 4}});
  const auto application = sixty.apply(front.view(), 1, 0);
  ASSERT_TRUE(application.has_value());
  EXPECT_EQ(application->deleted_faces, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(application->new_faces, (std::vector<Face>{{4, 2, 3}}));
}

TEST(RuleApplication, ASetKeepsItsSearchBetweenCallsWithTheResultsOfAFreshOne) {
  // Neighbouring calls share faces, near counts or points, or not: what the
  // kept search filed for one call must not leak into the next.
  const Front closed({kP1, kP2, kP3, kApex}, {{1, 2, 3}, {1, 4, 2}, {1, 3, 4}});
  const Front moved({kP1, kP2, kP3, kApex + Vector3{0.05, -0.02, -0.1}}, closed.faces);
  const Front alone({kP1, kP2, kP3}, {{1, 2, 3}});
  const Front apart({kP1, kP2, kP3, kApex}, {{1, 2, 3}, {1, 2, 4}, {1, 4, 3}});
  struct Call {
    const Front* front;
    std::size_t near;
  };
  // The sequence keeps coming back to closed after something else was filed: first the near count
  // drops to 1, later the points move, the front shrinks, and the side faces turn over.
  const std::vector<Call> calls{{&closed, 3}, {&closed, 1}, {&closed, 3}, {&moved, 3},
                                {&alone, 1}, {&apart, 3}, {&closed, 3}};
  RuleSet kept = tetrahedron_rules();
  for (std::size_t k = 0; k < calls.size(); ++k) {
    const Front& f = *calls[k].front;
    const LocalFront view{f.points, f.permissions, f.faces, calls[k].near};
    for (std::uint32_t rotation = 0; rotation < 3; ++rotation) {
      RuleSet fresh = tetrahedron_rules();
      EXPECT_EQ(kept.apply(view, 2, rotation), fresh.apply(view, 2, rotation))
          << "call " << k << ", rotation " << rotation;
    }
  }
}

TEST(RuleApplication, ShallowDistancesCompareAsTheSweepsDo) {
  // A plane grid of 7 × 7 points whose faces come in a scrambled order
  // after a base face in the middle: the sweeps leave distances of 3 and
  // more that are not the true ones, which a shallow rule never tells apart.
  constexpr std::uint32_t kSide = 7;
  std::vector<Vector3> points;
  for (std::uint32_t i = 0; i < kSide; ++i) {
    for (std::uint32_t j = 0; j < kSide; ++j) points.push_back({double(i), double(j), 0.0});
  }
  const auto at = [](std::uint32_t i, std::uint32_t j) { return i * kSide + j + 1; };
  std::vector<Face> cells;
  for (std::uint32_t i = 0; i + 1 < kSide; ++i) {
    for (std::uint32_t j = 0; j + 1 < kSide; ++j) {
      cells.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      cells.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  std::vector<Face> faces{cells[cells.size() / 2]};
  for (std::size_t k = 0; k < cells.size(); ++k) {
    // 31 and 72 share no factor, so k · 31 mod 72 visits each of the 72 cells once (0, 31, 62, 21
    // and so on); the cell already used as the base face is skipped.
    const std::size_t scrambled = (k * 31) % cells.size();
    if (scrambled != cells.size() / 2) faces.push_back(cells[scrambled]);
  }
  const Front grid(points, faces);
  const auto filed = [&](bool shallow) {
    RuleSearch search;
    // The flag must be set before prepare, which files the distances.
    search.shallow_distances = shallow;
    search.prepare(grid.view(), 1.0, 1);
    return search;
  };
  const RuleSearch deep = filed(false);
  const RuleSearch shallow = filed(true);
  // Guards the fixture: without reached points at distance 3 or more, the two searches could agree
  // trivially.
  EXPECT_TRUE(std::ranges::any_of(deep.point_distance, [](std::int32_t d) { return d >= 3 && d < kUnreachedDistance; }));
  // The stored distances may differ between the two searches. What must agree is the outcome of
  // comparing them with each limit: unbounded, or 0 up to the shallow depth.
  std::vector<std::int32_t> point_limits{kUnreachedDistance};
  for (std::int32_t d = 0; d <= kShallowPointDistance; ++d) point_limits.push_back(d);
  for (std::size_t p = 0; p < points.size(); ++p) {
    for (const std::int32_t limit : point_limits) {
      EXPECT_EQ(deep.point_distance[p] <= limit, shallow.point_distance[p] <= limit) << "point " << p + 1;
    }
  }
  std::vector<std::int32_t> face_limits{3 * kUnreachedDistance};
  for (std::int32_t d = 0; d <= kShallowFaceDistance; ++d) face_limits.push_back(d);
  ASSERT_EQ(deep.face_distance.size(), shallow.face_distance.size());
  for (std::size_t f = 0; f < faces.size(); ++f) {
    for (const std::int32_t limit : face_limits) {
      EXPECT_EQ(deep.face_distance[f] > limit, shallow.face_distance[f] > limit) << "face " << f + 1;
    }
  }
  EXPECT_EQ(deep.face_at, shallow.face_at);
  EXPECT_EQ(deep.face_start, shallow.face_start);
}

TEST(RuleApplication, ALengthFlagRefusesLongerNewFaces) {
  // The three new faces of the apex rule are about three times as long as
  // the base face they replace.
  const Front front({kP1, kP2, kP3, kApex}, {{1, 2, 3}});
  // The same rule without the flag applies, so the refusal below comes from the flag alone.
  RuleSet plain = rules_of(apex_rule("0.5", ""));
  EXPECT_TRUE(plain.apply(front.view(), 1, 0).has_value());
  RuleSet flagged = rules_of(apex_rule("0.5", "flags l;\n"));
  EXPECT_FALSE(flagged.apply(front.view(), 1, 0).has_value());
}

TEST(RuleApplication, AnOccupiedFreeZoneRefusesTheRule) {
  RuleSet set = rules_of(std::string(fixtures::kFreeTetrahedron));
  struct Case {
    const char* what;
    Vector3 q0, q1, q2;
    bool applied;
  };
  const Case cases[] = {
      {"a far face", {5, 5, 5}, {6, 5, 5}, {5, 6, 5}, true},
      {"a face through the zone", {-1, -1, -0.4}, {3, -1, -0.4}, {0.5, 3, -0.4}, false},
  };
  for (const Case& c : cases) {
    const Front front({kP1, kP2, kP3, c.q0, c.q1, c.q2}, {{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(set.apply(front.view(), 1, 0).has_value(), c.applied) << c.what;
  }
  // Faces beyond the near ones still guard the zone.
  Front far_but_crossing({kP1, kP2, kP3, {-1, -1, -0.4}, {3, -1, -0.4}, {0.5, 3, -0.4}}, {{1, 2, 3}, {4, 5, 6}});
  LocalFront only_base = far_but_crossing.view();
  only_base.near_face_count = 1;
  EXPECT_FALSE(set.apply(only_base, 1, 0).has_value());
  // A lone point inside the zone refuses it as well.
  const Front occupied({kP1, kP2, kP3, {0.5, 0.3, -0.4}}, {{1, 2, 3}});
  EXPECT_FALSE(set.apply(occupied.view(), 1, 0).has_value());
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::rules
