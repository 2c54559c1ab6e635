#include <gtest/gtest.h>

#include "core/tools/autocage/engine.hpp"
#include "core/tools/autocage/front_mesh_invariants.hpp"
#include "engine_fixture.hpp"
#include "open_front.hpp"

namespace vossic::tools::autocage {
namespace {

// An engine far above the square input, so that the input never limits what
// hole filling does.
struct Far {
  InputSurface surface = square_surface();
  Engine engine{surface, Triangle{{{0, 0, 3}, {0.3, 0, 3}, {0, 0.3, 3}}}, area_for_edge(0.3), 0.05};
};

// Runs steps until Finished (or a bound), checking the front after each.
StepOutcome run_to_finish(Engine& engine, int bound = 2000) {
  StepOutcome outcome = StepOutcome::NoProgress;
  for (int i = 0; i < bound && outcome != StepOutcome::Finished; ++i) {
    outcome = engine.step();
    const auto broken = check_invariants(engine.front);
    EXPECT_FALSE(broken.has_value()) << *broken;
    if (broken) break;
  }
  return outcome;
}

void hand_over_now(Engine& engine) {
  for (std::size_t e : engine.front.live_edges) engine.front.edges[e].tried_at = engine.front.live_faces.size();
}

TEST(HoleFilling, WithNothingToDoFinishesAndChangesNothing) {
  Far far;
  Engine& engine = far.engine;
  engine.filling_holes = true;
  const std::size_t faces = engine.front.live_faces.size(), nodes = engine.hole_filling.nodes.size();
  EXPECT_EQ(engine.fill_holes(), StepOutcome::Finished);
  EXPECT_EQ(engine.front.live_faces.size(), faces);
  EXPECT_EQ(engine.hole_filling.nodes.size(), nodes);
  EXPECT_TRUE(engine.blocker_spheres.empty());
  EXPECT_TRUE(engine.filling_holes);
}

TEST(HoleFilling, ExtractedLoopRunsAgainstTheOpenEdges) {
  Far far;
  const std::vector<std::size_t> ids = open_cylinder(far.engine, 8);
  const std::optional<BoundaryLoop> loop = far.engine.extract_loop(0);
  ASSERT_TRUE(loop.has_value());
  EXPECT_EQ(loop->length, 8u);
  // Each node's loop edge exists and is open.
  for (std::size_t n : far.engine.hole_filling.loop_nodes(*loop)) {
    const auto e = far.engine.loop_edge(n);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(far.engine.front.edges[*e].faces.size(), 1u);
    // Against the edge's direction: the edge runs from next(n) to n.
    EXPECT_EQ(far.engine.front.edges[*e].end, far.engine.hole_filling.vertex(n));
  }
  EXPECT_EQ(far.engine.extract_loop(7), std::nullopt);  // no open edge of that generation
}

TEST(HoleFilling, SmallLoopsGoToEarClippingLargeOnesToBridging) {
  struct Case {
    std::size_t rim;
    bool to_ears;
  };
  for (const Case c : {Case{5, true}, Case{6, false}, Case{12, false}}) {
    Far far;
    open_cylinder(far.engine, c.rim);
    HoleFilling& h = far.engine.hole_filling;
    h.pending.push_back(*far.engine.extract_loop(0));
    far.engine.filling_holes = true;
    const StepOutcome outcome = far.engine.fill_holes();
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
  const std::vector<std::size_t> v = open_cylinder(far.engine, 12);
  const std::size_t apex = v.back(), below = v[12];
  struct Case {
    const char* name;
    std::size_t c;
  };
  for (const Case c : {Case{"rim neighbour of b", v[2]}, Case{"rim neighbour of a", v[11]},
                       Case{"wall vertex under a", below}}) {
    EXPECT_FALSE(far.engine.bridge_attempt(v[0], v[1], c.c, false, c.c)) << c.name;
  }
  (void)apex;
  // Bridges made while filling never join an edge's end to a neighbour.
  hand_over_now(far.engine);
  EXPECT_EQ(run_to_finish(far.engine), StepOutcome::Finished);
  for (std::size_t e : far.engine.front.live_edges) {
    EXPECT_NE(far.engine.front.edges[e].start, far.engine.front.edges[e].end);
  }
}

TEST(HoleFilling, UnbridgedLoopsThatShareAVertexAreNeverMerged) {
  // The rim loop of six cannot bridge within itself: every pair of rim
  // vertices is already joined. Bridging to an unbridged loop starts with a
  // hinge (gap tests) unless the loop is skipped; without strict checks no
  // bridge is refused as too wide before its hinge.
  for (bool shares : {false, true}) {
    Far far;
    const std::vector<std::size_t> v = open_cylinder(far.engine, 6);
    FrontMesh& front = far.engine.front;
    for (std::size_t i = 0; i < 6; ++i) {
      for (std::size_t j = i + 2; j < 6; ++j) {
        if (!(i == 0 && j == 5)) front.add_edge(v[i], v[j], 99);
      }
    }
    HoleFilling& h = far.engine.hole_filling;
    const BoundaryLoop loop = *far.engine.extract_loop(0);
    const std::size_t first = shares ? v[0] : front.add_vertex({0.9, 0.0, 3.0});
    const std::vector<std::size_t> other{first, front.add_vertex({0.9, 0.3, 3.0}), front.add_vertex({1.1, 0.1, 3.0})};
    h.unbridged.push_back(h.new_loop(other, 60));
    h.pending.push_back(loop);
    far.engine.filling_holes = true;
    far.engine.strict_checks = false;
    const std::size_t before = far.engine.gap_tests;
    const StepOutcome outcome = far.engine.fill_holes();
    if (shares) {
      EXPECT_EQ(outcome, StepOutcome::NoProgress);
      EXPECT_EQ(far.engine.gap_tests, before) << "the sharing loop is never tried";
      ASSERT_EQ(h.unbridged.size(), 2u);
      EXPECT_EQ(h.unbridged[0].id, 60u);
      EXPECT_TRUE(h.pending.empty());
    } else {
      EXPECT_GT(far.engine.gap_tests, before) << "the other loop is tried";
    }
  }
}

TEST(HoleFilling, APlanarTwelveVertexHoleEndsClosed) {
  for (std::size_t rim : {3u, 4u, 5u, 12u}) {
    Far far;
    open_cylinder(far.engine, rim);
    const std::size_t faces = far.engine.front.live_faces.size();
    hand_over_now(far.engine);
    EXPECT_EQ(run_to_finish(far.engine), StepOutcome::Finished) << rim;
    EXPECT_EQ(open_edges(far.engine.front), 0u) << rim;
    EXPECT_EQ(far.engine.front.live_faces.size(), faces + rim - 2) << rim;
    for (std::size_t f : far.engine.front.live_faces) {
      const FrontFace& face = far.engine.front.faces[f];
      const Triangle t = far.engine.front.face_corners(f);
      if (t[0].z == 3.0 && t[1].z == 3.0 && t[2].z == 3.0) {
        EXPECT_GT(face.normal.z, 0.999) << "lid turns outward";
      }
    }
  }
}

}  // namespace
}  // namespace vossic::tools::autocage
