#include <gtest/gtest.h>

#include "core/tools/autocage/cage_growth.hpp"
#include "core/tools/autocage/front_mesh_invariants.hpp"
#include "cage_growth_fixture.hpp"
#include "open_front.hpp"

namespace vossic::tools::autocage {
namespace {

// A cage growth far above the square input, so that the input never limits what
// hole filling does.
struct Far {
  InputSurface surface = square_surface();
  CageGrowth cage_growth{surface, Triangle{{{0, 0, 3}, {0.3, 0, 3}, {0, 0.3, 3}}}, area_for_edge(0.3), 0.05};
};

// Runs steps until Finished (or a bound), checking the front after each.
StepOutcome run_to_finish(CageGrowth& cage_growth, int bound = 2000) {
  StepOutcome outcome = StepOutcome::NoProgress;
  for (int i = 0; i < bound && outcome != StepOutcome::Finished; ++i) {
    outcome = cage_growth.step();
    const auto broken = check_invariants(cage_growth.front);
    EXPECT_FALSE(broken.has_value()) << *broken;
    if (broken) break;
  }
  return outcome;
}

void hand_over_now(CageGrowth& cage_growth) {
  for (std::size_t e : cage_growth.front.live_edges) cage_growth.front.edges[e].tried_at = cage_growth.front.live_faces.size();
}

TEST(HoleFilling, WithNothingToDoFinishesAndChangesNothing) {
  Far far;
  CageGrowth& cage_growth = far.cage_growth;
  cage_growth.filling_holes = true;
  const std::size_t faces = cage_growth.front.live_faces.size(), nodes = cage_growth.hole_filling.nodes.size();
  EXPECT_EQ(cage_growth.fill_holes(), StepOutcome::Finished);
  EXPECT_EQ(cage_growth.front.live_faces.size(), faces);
  EXPECT_EQ(cage_growth.hole_filling.nodes.size(), nodes);
  EXPECT_TRUE(cage_growth.blocker_spheres.empty());
  EXPECT_TRUE(cage_growth.filling_holes);
}

TEST(HoleFilling, ExtractedLoopRunsAgainstTheOpenEdges) {
  Far far;
  const std::vector<std::size_t> ids = open_cylinder(far.cage_growth, 8);
  const std::optional<BoundaryLoop> loop = far.cage_growth.extract_loop(0);
  ASSERT_TRUE(loop.has_value());
  EXPECT_EQ(loop->length, 8u);
  // Each node's loop edge exists and is open.
  for (std::size_t n : far.cage_growth.hole_filling.loop_nodes(*loop)) {
    const auto e = far.cage_growth.loop_edge(n);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(far.cage_growth.front.edges[*e].faces.size(), 1u);
    // Against the edge's direction: the edge runs from next(n) to n.
    EXPECT_EQ(far.cage_growth.front.edges[*e].end, far.cage_growth.hole_filling.vertex(n));
  }
  EXPECT_EQ(far.cage_growth.extract_loop(7), std::nullopt);  // no open edge of that generation
}

TEST(HoleFilling, SmallLoopsGoToEarClippingLargeOnesToBridging) {
  struct Case {
    std::size_t rim;
    bool to_ears;
  };
  for (const Case c : {Case{5, true}, Case{6, false}, Case{12, false}}) {
    Far far;
    open_cylinder(far.cage_growth, c.rim);
    HoleFilling& h = far.cage_growth.hole_filling;
    h.pending.push_back(*far.cage_growth.extract_loop(0));
    far.cage_growth.filling_holes = true;
    const StepOutcome outcome = far.cage_growth.fill_holes();
    EXPECT_EQ(h.ear_loops.size(), c.to_ears ? 1u : 0u) << c.rim;
    if (c.to_ears) {
      EXPECT_EQ(outcome, StepOutcome::NoProgress);
      EXPECT_EQ(h.ears.size(), c.rim) << "every corner of the convex rim is an ear";
    } else {
      // Bridged into two loops (with one new face) or set aside unbridged.
      EXPECT_TRUE((outcome == StepOutcome::Progress && h.pending.size() == 2) ||
                  (outcome == StepOutcome::NoProgress && h.unbridged.size() == 1))
          << c.rim;
    }
  }
}

TEST(HoleFilling, NoBridgeToAVertexJoinedToEitherEnd) {
  Far far;
  const std::vector<std::size_t> v = open_cylinder(far.cage_growth, 12);
  const std::size_t apex = v.back(), below = v[12];
  struct Case {
    const char* name;
    std::size_t c;
  };
  for (const Case c : {Case{"rim neighbour of b", v[2]}, Case{"rim neighbour of a", v[11]},
                       Case{"wall vertex under a", below}}) {
    EXPECT_FALSE(far.cage_growth.bridge_attempt(v[0], v[1], c.c, false, c.c)) << c.name;
  }
  (void)apex;
  // Bridges made while filling never join an edge's end to a neighbour.
  hand_over_now(far.cage_growth);
  EXPECT_EQ(run_to_finish(far.cage_growth), StepOutcome::Finished);
  for (std::size_t e : far.cage_growth.front.live_edges) {
    EXPECT_NE(far.cage_growth.front.edges[e].start, far.cage_growth.front.edges[e].end);
  }
}

TEST(HoleFilling, UnbridgedLoopsThatShareAVertexAreNeverMerged) {
  // The rim loop of six cannot bridge within itself: every pair of rim
  // vertices is already joined. Bridging to an unbridged loop starts with a
  // hinge (gap tests) unless the loop is skipped; without strict checks no
  // bridge is refused as too wide before its hinge.
  for (bool shares : {false, true}) {
    Far far;
    const std::vector<std::size_t> v = open_cylinder(far.cage_growth, 6);
    FrontMesh& front = far.cage_growth.front;
    for (std::size_t i = 0; i < 6; ++i) {
      for (std::size_t j = i + 2; j < 6; ++j) {
        if (!(i == 0 && j == 5)) front.add_edge(v[i], v[j], 99);
      }
    }
    HoleFilling& h = far.cage_growth.hole_filling;
    const BoundaryLoop loop = *far.cage_growth.extract_loop(0);
    const std::size_t first = shares ? v[0] : front.add_vertex({0.9, 0.0, 3.0});
    const std::vector<std::size_t> other{first, front.add_vertex({0.9, 0.3, 3.0}), front.add_vertex({1.1, 0.1, 3.0})};
    h.unbridged.push_back(h.new_loop(other, 60));
    h.pending.push_back(loop);
    far.cage_growth.filling_holes = true;
    far.cage_growth.strict_checks = false;
    const std::size_t before = far.cage_growth.gap_tests;
    const StepOutcome outcome = far.cage_growth.fill_holes();
    if (shares) {
      EXPECT_EQ(outcome, StepOutcome::NoProgress);
      EXPECT_EQ(far.cage_growth.gap_tests, before) << "the sharing loop is never tried";
      ASSERT_EQ(h.unbridged.size(), 2u);
      EXPECT_EQ(h.unbridged[0].id, 60u);
      EXPECT_TRUE(h.pending.empty());
    } else {
      EXPECT_GT(far.cage_growth.gap_tests, before) << "the other loop is tried";
    }
  }
}

TEST(HoleFilling, APlanarTwelveVertexHoleEndsClosed) {
  for (std::size_t rim : {3u, 4u, 5u, 12u}) {
    Far far;
    open_cylinder(far.cage_growth, rim);
    const std::size_t faces = far.cage_growth.front.live_faces.size();
    hand_over_now(far.cage_growth);
    EXPECT_EQ(run_to_finish(far.cage_growth), StepOutcome::Finished) << rim;
    EXPECT_EQ(open_edges(far.cage_growth.front), 0u) << rim;
    EXPECT_EQ(far.cage_growth.front.live_faces.size(), faces + rim - 2) << rim;
    for (std::size_t f : far.cage_growth.front.live_faces) {
      const FrontFace& face = far.cage_growth.front.faces[f];
      const Triangle t = far.cage_growth.front.face_corners(f);
      if (t[0].z == 3.0 && t[1].z == 3.0 && t[2].z == 3.0) {
        EXPECT_GT(face.normal.z, 0.999) << "lid turns outward";
      }
    }
  }
}

}  // namespace
}  // namespace vossic::tools::autocage
