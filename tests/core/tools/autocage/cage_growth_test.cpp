#include "core/tools/autocage/cage_growth.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cage_growth_fixture.hpp"

namespace vossic::tools::autocage {
namespace {

TEST(CageGrowth, FrontGridCellsFollowTheTargetArea) {
  const InputSurface surface = square_surface();  // box surface area 2·(2·2) = 8
  struct Case {
    double area;
    std::size_t cells;
  } cases[] = {
      {17.0, 1},      // 16·8/17 < 8: below two cells per axis
      {1e-9, 128},    // capped
      {0.5, 6},       // ∛256 = 6.35
      {INFINITY, 1},  // ln 0 = −∞: a count that cannot be converted
  };
  for (const Case& c : cases) {
    const CageGrowth cage_growth(surface, std::nullopt, c.area, 0.1);
    EXPECT_EQ(cage_growth.front.vertex_grid.cells_per_axis(), c.cells) << c.area;
    EXPECT_EQ(cage_growth.front.face_grid.cells_per_axis(), c.cells) << c.area;
  }
}

TEST(CageGrowth, DefaultSeedSitsOutsideTheLeftmostCornerFacingAway) {
  // Three corners share the smallest x; the smallest y, then z, decides.
  const InputSurface surface = surface_of({{{{0.5, 0.9, 0.1}, {-0.5, 0.2, 0.7}, {1, 1, 1}}},
                                           {{{-0.5, 0.2, 0.3}, {0.3, -1, 0}, {-0.5, 0.4, -0.9}}}});
  const double l = 0.6;
  const double gap = 0.05;
  const CageGrowth cage_growth(surface, std::nullopt, area_for_edge(l), gap);
  const double x0 = -0.5 - gap - cage_growth.tolerance;
  const FrontFace& seed = cage_growth.front.faces[cage_growth.seed_face];
  for (std::size_t c : seed.corners) EXPECT_EQ(cage_growth.front.vertices[c].position.x, x0);
  const Vector3 v0 = cage_growth.front.vertices[seed.corners[0]].position;
  EXPECT_EQ(v0.y, 0.2 + cage_growth.edge_length / 1.5);
  EXPECT_EQ(v0.z, 0.3);
  EXPECT_NEAR(std::sqrt(seed.circumradius_squared), cage_growth.edge_length / 1.5, 1e-4 * cage_growth.edge_length);
  EXPECT_NEAR(seed.normal.x, -1.0, 1e-12);
  EXPECT_EQ(cage_growth.tolerance, cage_growth.edge_length / 1e6);
  EXPECT_EQ(cage_growth.clearance, (gap + cage_growth.edge_length) / 1e4);
  EXPECT_EQ(cage_growth.front.live_edges.size(), 3u);
}

TEST(CageGrowth, DistanceIsCappedAtTheEdgeLengthAndZeroInsideABlocker) {
  const InputSurface surface = square_surface();
  CageGrowth cage_growth(surface, std::nullopt, area_for_edge(0.5), 0.1);
  EXPECT_EQ(cage_growth.distance({0, 0, 3}), cage_growth.edge_length);
  EXPECT_EQ(cage_growth.distance({0.25, 0.5, 0.2}), 0.2);
  cage_growth.blocker_spheres.push_back({{0, 0, 3}, 0.5});
  EXPECT_EQ(cage_growth.distance({0.1, 0, 3}), 0.0);
  EXPECT_EQ(cage_growth.distance({0, 0, 3.75}), 0.25);
}

// A vertex's remembered distance follows its moves and new blocker spheres.
TEST(CageGrowth, AVertexDistanceFollowsMovesAndBlockers) {
  const InputSurface surface = square_surface();
  CageGrowth cage_growth(surface, std::nullopt, area_for_edge(0.5), 0.1);
  const std::size_t v = cage_growth.front.add_vertex({0.25, 0.5, 0.2});
  EXPECT_EQ(cage_growth.vertex_distance(v), 0.2);
  cage_growth.front.relocate(v, {0.25, 0.5, 0.3});
  EXPECT_EQ(cage_growth.vertex_distance(v), cage_growth.distance({0.25, 0.5, 0.3}));
  cage_growth.blocker_spheres.push_back({{0.25, 0.5, 0.4}, 0.05});
  EXPECT_NEAR(cage_growth.vertex_distance(v), 0.05, 1e-12);
  EXPECT_EQ(cage_growth.vertex_distance(v), cage_growth.distance({0.25, 0.5, 0.3}));
  cage_growth.front.relocate(v, {0.25, 0.5, 0.2});
  EXPECT_NEAR(cage_growth.vertex_distance(v), 0.15, 1e-12);
}

TEST(CageGrowth, ViolatesGapReportsTheFirstObstacle) {
  const double gap = 0.1;
  struct Case {
    const char* name;
    Triangle candidate;
    bool all_candidates;
    bool blocker;
    bool violates;
    Vector3 on_candidate, on_obstacle;
  } cases[] = {
      {"a crossing reports its point twice", {{{0.2, 0.2, -0.5}, {0.4, 0.2, 0.5}, {0.2, 0.4, 0.5}}}, true, false, true,
       {0.3, 0.2, 0}, {0.3, 0.2, 0}},
      {"an input corner under the candidate: (foot, corner)", {{{0.5, 0.5, 0.05}, {1.5, 0.5, 0.05}, {0.5, 1.5, 0.05}}},
       true, false, true, {1, 1, 0.05}, {1, 1, 0}},
      {"a candidate corner over the input: (corner, foot)", {{{0.2, 0.2, 0.05}, {0.2, 0.2, 0.5}, {0.4, 0.2, 0.5}}},
       true, false, true, {0.2, 0.2, 0.05}, {0.2, 0.2, 0}},
      {"edges closer than the gap beside the input", {{{1.05, 0.5, -0.5}, {1.05, 0.5, 0.5}, {2, 0.5, 0}}}, true,
       false, true, {1.05, 0.5, 0}, {1, 0.5, 0}},
      {"no candidates: never a violation", {{{0.2, 0.2, -0.5}, {0.4, 0.2, 0.5}, {0.2, 0.4, 0.5}}}, false, false, false,
       {}, {}},
      {"a blocker counts when no input triangle reports", {{{0, 0, 3}, {1, 0, 3}, {0, 1, 3}}}, true, true, true,
       {0.25, 0.25, 3}, {0.25, 0.25, 3}},
      {"the input comes before the blocker", {{{0.2, 0.2, -0.5}, {0.4, 0.2, 0.5}, {0.2, 0.4, 0.5}}}, true, true, true,
       {0.3, 0.2, 0}, {0.3, 0.2, 0}},
  };
  for (const Case& c : cases) {
    const InputSurface surface = square_surface();
  CageGrowth cage_growth(surface, std::nullopt, area_for_edge(0.5), gap);
    if (c.all_candidates) {
      gather_all(cage_growth);
    } else {
      cage_growth.candidates.clear();
    }
    if (c.blocker) cage_growth.blocker_spheres.push_back({{0.25, 0.25, 3.1}, 0.05});
    const auto v = cage_growth.violates_gap(c.candidate);
    ASSERT_EQ(v.has_value(), c.violates) << c.name;
    if (!v) continue;
    EXPECT_NEAR((v->on_candidate - c.on_candidate).length(), 0.0, 1e-12) << c.name;
    EXPECT_NEAR((v->on_obstacle - c.on_obstacle).length(), 0.0, 1e-12) << c.name;
  }
}

TEST(CageGrowth, TheBlockingTriangleMovesToTheFrontOfTheCandidates) {
  const InputSurface surface = square_surface();
  CageGrowth cage_growth(surface, std::nullopt, area_for_edge(0.5), 0.1);
  cage_growth.candidates = {0, 1};
  // Over the second triangle only (x < y), closer than the gap.
  ASSERT_TRUE(cage_growth.violates_gap({{{-0.5, 0.5, 0.05}, {-0.4, 0.5, 0.5}, {-0.5, 0.6, 0.5}}}));
  EXPECT_EQ(cage_growth.candidates, (std::vector<std::size_t>{1, 0}));
}

// A cage growth whose input is far below the hinge, so only blocker spheres
// decide, hinging the edge P = (0, 0, 5), Q = (1, 0, 5) from R = (0.5, 1, 5):
// the swing is X(θ) = (0.5, cos θ, 5 + sin θ).
struct HingeCase {
  InputSurface surface = square_surface();
  CageGrowth cage_growth{surface, std::nullopt, area_for_edge(0.5), 0.01};
  Vector3 p{0, 0, 5}, q{1, 0, 5}, r{0.5, 1, 5};
  Vector3 swing(double degrees) const {
    const double t = degrees * std::numbers::pi / 180.0;
    return {0.5, std::cos(t), 5 + std::sin(t)};
  }
};

double swing_degrees(const Vector3& x) { return std::atan2(x.z - 5, x.y) * 180.0 / std::numbers::pi; }

TEST(Hinge, ViolatingAt120AndFreeAt100BisectsSixTimes) {
  HingeCase h;
  // In the plane of the 120° triangle, 1 beyond its apex: the 120° triangle
  // is 1 away from the centre, the 100° one about 1.114.
  h.cage_growth.blocker_spheres.push_back({{0.5, -1, 5 + std::sqrt(3.0)}, 1.05 - h.cage_growth.gap});
  std::optional<GapViolation> violation;
  const std::size_t before = h.cage_growth.gap_tests;
  const HingeResult result = h.cage_growth.hinge(h.p, h.q, h.r, false, &violation);
  ASSERT_TRUE(result.hinged);
  EXPECT_EQ(h.cage_growth.gap_tests - before, 8u);
  EXPECT_GT(result.angle, 0.0);
  EXPECT_LT(result.angle, 20.0);
  EXPECT_GT(swing_degrees(result.on_gap), 100.0);
  EXPECT_LT(swing_degrees(result.on_gap), 120.0);
  EXPECT_NEAR(swing_degrees(result.on_gap), 120.0 - result.angle, 20.0 / 64.0 + 1e-9);
  const Vector3 out = unit((h.p - h.q).cross(result.on_gap - h.q));
  EXPECT_NEAR((result.apex - (result.on_gap + out * h.cage_growth.clearance)).length(), 0.0, 1e-15);
  EXPECT_TRUE(violation.has_value());
}

TEST(Hinge, OpenCases) {
  struct Case {
    const char* name;
    double radius;  // of a blocker about the hinge axis's middle; 0 for none
    bool start_flat;
    bool hinged;
    std::size_t gap_tests;
    double end_degrees;  // where the search ended
  } cases[] = {
      {"free at the start angle", 0, false, false, 1, 120},
      {"violating down to -160 degrees", 10, false, false, 15, -180},
      {"flat start violating everywhere", 10, true, false, 9, -180},
      {"flat start free at once: hinged at the start", 0, true, true, 7, 0},
  };
  for (const Case& c : cases) {
    HingeCase h;
    if (c.radius > 0) h.cage_growth.blocker_spheres.push_back({{0.5, 0, 5}, c.radius});
    const std::size_t before = h.cage_growth.gap_tests;
    const HingeResult result = h.cage_growth.hinge(h.p, h.q, h.r, c.start_flat, nullptr);
    EXPECT_EQ(result.hinged, c.hinged) << c.name;
    EXPECT_EQ(h.cage_growth.gap_tests - before, c.gap_tests) << c.name;
    EXPECT_NEAR((result.on_gap - h.swing(c.end_degrees)).length(), 0.0, 1e-12) << c.name;
    EXPECT_EQ(result.angle, 0.0) << c.name;
  }
}

TEST(Step, AnEdgeTriedSinceTheFrontLastGrewHandsOverWithoutHinging) {
  const InputSurface surface = square_surface();
  CageGrowth cage_growth(surface, std::nullopt, area_for_edge(0.5), 0.1);
  for (std::size_t e : cage_growth.front.live_edges) cage_growth.front.edges[e].tried_at = cage_growth.front.live_faces.size();
  const std::size_t before = cage_growth.gap_tests;
  // The seed's three open edges become one small loop, queued for ear
  // clipping.
  EXPECT_EQ(cage_growth.step(), StepOutcome::NoProgress);
  EXPECT_EQ(cage_growth.gap_tests, before);
  EXPECT_TRUE(cage_growth.filling_holes);
  EXPECT_TRUE(cage_growth.strict_checks);
  ASSERT_EQ(cage_growth.hole_filling.ear_loops.size(), 1u);
  EXPECT_EQ(cage_growth.hole_filling.ear_loops[0].length, 3u);
  EXPECT_TRUE(cage_growth.hole_filling.pending.empty());
}

TEST(Step, StepsOnTheSeedNeverCloseWithANeighbour) {
  // Far above the input every hinge is free at once; on any other front the
  // step would then close the edge with a neighbour, which for the lone
  // seed would add its back face.
  const Triangle seed{{{0, 0, 3}, {0.3, 0, 3}, {0, 0.3, 3}}};
  const InputSurface surface = square_surface();
  CageGrowth cage_growth(surface, seed, area_for_edge(0.5), 0.1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cage_growth.step(), StepOutcome::NoProgress);
  EXPECT_EQ(cage_growth.front.live_faces.size(), 1u);
  EXPECT_EQ(cage_growth.front.live_edges.size(), 3u);
  // Every edge has now been tried at this face count: the next step hands
  // over to hole filling, which queues the seed's loop for ear clipping.
  EXPECT_EQ(cage_growth.step(), StepOutcome::NoProgress);
  EXPECT_TRUE(cage_growth.filling_holes);
  EXPECT_EQ(cage_growth.hole_filling.ear_loops.size(), 1u);
}

}  // namespace
}  // namespace vossic::tools::autocage
