/*
 * Clips ears off boundary loops and checks the queue order, the faces made and the handover when
 * no ear fits. FarLoop grows an open cylinder high above the input and queues its rim, so a test
 * starts with ears ready to clip. Scores, queue order and nearby geometry are then set by hand
 * where a case needs them, and clip_ear works on the last loop in ear_loops.
 */
#include <gtest/gtest.h>

#include "core/tools/autocage/cage_growth.hpp"
#include "cage_growth_fixture.hpp"
#include "open_front.hpp"

namespace vossic::tools::autocage {
namespace {

// The surface is declared before the growth because members are built in that order and the growth
// is constructed from it. The seed lies at z = 3 over a square at z = 0, far beyond the gap of
// 0.05.
struct FarLoop {
  InputSurface surface = square_surface();
  CageGrowth cage_growth{surface, Triangle{{{0, 0, 3}, {0.3, 0, 3}, {0, 0.3, 3}}}, area_for_edge(0.3), 0.05};
  std::vector<std::size_t> ids;

  // An open cylinder whose rim loop is the current ear loop.
  explicit FarLoop(std::size_t rim) {
    ids = open_cylinder(cage_growth, rim);
    cage_growth.filling_holes = true;
    cage_growth.hole_filling.ear_loops.push_back(*cage_growth.extract_loop(0));
    // Comes last, since the ears are taken from the loop just pushed.
    cage_growth.initialise_ears();
  }
  HoleFilling& h() { return cage_growth.hole_filling; }
  // Looked up anew on each call: once a test pushes another loop, this is the new one.
  const BoundaryLoop& loop() { return cage_growth.hole_filling.ear_loops.back(); }
};

TEST(EarClipping, AThreeNodeLoopClosesWithOneFace) {
  FarLoop far(3);
  const std::size_t faces = far.cage_growth.front.live_faces.size();
  EXPECT_EQ(far.cage_growth.clip_ear(), StepOutcome::Progress);
  EXPECT_EQ(far.cage_growth.front.live_faces.size(), faces + 1);
  // Clipping an ear replaces two loop edges by one, so 3 nodes become 2.
  EXPECT_EQ(far.loop().length, 2u);
  EXPECT_EQ(open_edges(far.cage_growth.front), 0u);
  EXPECT_EQ(far.cage_growth.clip_ear(), StepOutcome::Finished);  // a loop of two is done
}

TEST(EarClipping, EqualScoresGoFirstInFirstOut) {
  // Whichever ear was queued first is clipped first, not the lowest node.
  for (bool swapped : {false, true}) {
    FarLoop far(5);
    HoleFilling& h = far.h();
    ASSERT_EQ(h.ears.size(), 5u);
    for (std::size_t n : h.ears) h.nodes[n].score = 0.25;
    if (swapped) {
      std::swap(h.ears[0], h.ears[1]);
      // A queued node's slot is its index in ears, so a swap by hand has to update both nodes.
      h.nodes[h.ears[0]].slot = 0;
      h.nodes[h.ears[1]].slot = 1;
    }
    const std::size_t x = h.ears[0];
    // An ear is named by its first node, not its tip: node x stands for x and the two nodes after
    // it.
    const std::array<std::size_t, 3> ear{h.vertex(x), h.vertex(h.next(x)), h.vertex(h.next(h.next(x)))};
    // New faces are appended, so the old size is the index of the clipped face.
    const std::size_t faces = far.cage_growth.front.faces.size();
    EXPECT_EQ(far.cage_growth.clip_ear(), StepOutcome::Progress);
    ASSERT_GT(far.cage_growth.front.faces.size(), faces);
    const auto corners = far.cage_growth.front.faces[faces].corners;
    EXPECT_EQ(corners, ear);
    EXPECT_EQ(far.loop().length, 4u);
    EXPECT_FALSE(h.nodes[x].slot.has_value() && h.nodes[x].score == -2.0);
  }
}

TEST(EarClipping, RefusedEarsGoBehindThenTheLoopFallsBack) {
  FarLoop far(4);
  // A vertical needle face through the middle of the rim crosses every ear.
  FrontMesh& front = far.cage_growth.front;
  const std::size_t a = front.add_vertex({-0.15, -0.15, 2.8}), b = front.add_vertex({0.15, 0.15, 2.8}),
                    c = front.add_vertex({0.0, 0.0, 3.4});
  front.add_face({front.add_edge(a, b, 99), front.add_edge(b, c, 99), front.add_edge(c, a, 99)});
  HoleFilling& h = far.h();
  ASSERT_EQ(h.ears.size(), 4u);
  // Counted with the needle already added, so refused ears must leave this number unchanged.
  const std::size_t faces = front.live_faces.size();
  for (int i = 0; i < 4; ++i) {
    std::size_t best = h.ears[0];
    // The strict comparison keeps the earlier ear on a tie, matching the first-in-first-out rule.
    for (std::size_t n : h.ears) best = h.nodes[n].score > h.nodes[best].score ? n : best;
    // A first refusal still counts as progress although no face is made: the ear drops to -2 and
    // the next one gets its turn.
    EXPECT_EQ(far.cage_growth.clip_ear(), StepOutcome::Progress) << i;
    EXPECT_EQ(h.nodes[best].score, -2.0) << i;
    EXPECT_EQ(h.ears.back(), best) << "a refused ear waits behind the others";
  }
  EXPECT_EQ(front.live_faces.size(), faces);
  // Refused a second time: the loop goes back to the front.
  const std::uint32_t id = far.loop().id;
  EXPECT_EQ(far.cage_growth.clip_ear(), StepOutcome::NoProgress);
  EXPECT_EQ(far.loop().length, 0u);
  EXPECT_FALSE(far.loop().head.has_value());
  EXPECT_TRUE(h.ears.empty());
  EXPECT_FALSE(far.cage_growth.filling_holes);
  EXPECT_FALSE(far.cage_growth.strict_checks);
  EXPECT_EQ(far.cage_growth.generation, id);
  EXPECT_EQ(far.cage_growth.face_mark, static_cast<std::ptrdiff_t>(faces));
  std::size_t handed = 0;
  for (std::size_t e : front.live_edges) {
    // The needle's edges have one face too, so the loop's id picks out the four rim edges.
    if (front.edges[e].faces.size() == 1 && front.edges[e].generation == id) {
      // Zero differs from the current face count, so growth will try these edges again.
      EXPECT_EQ(front.edges[e].tried_at, 0u);
      ++handed;
    }
  }
  EXPECT_EQ(handed, 4u);
}

TEST(EarClipping, CoincidentOuterCornersMakeNoFace) {
  // Four loose vertices away from every face; the third sits on the first,
  // so the ear at the head passes the crossing test but has no area.
  FarLoop far(4);
  FrontMesh& front = far.cage_growth.front;
  HoleFilling& h = far.h();
  const std::vector<std::size_t> loose{front.add_vertex({5, 0, 3}), front.add_vertex({5.2, 0, 3}),
                                       front.add_vertex({5, 0, 3}), front.add_vertex({5, 0.2, 3})};
  h.ear_loops.push_back(h.new_loop(loose, 50));
  // Drops the rim's ears, leaving the hand-scored head as the sole candidate.
  h.clear_ears();
  const std::size_t x = *h.ear_loops.back().head;
  h.nodes[x].score = 1.0;
  h.enqueue(x);
  const std::size_t faces = front.live_faces.size();
  EXPECT_EQ(far.cage_growth.clip_ear(), StepOutcome::NoProgress);
  EXPECT_EQ(front.live_faces.size(), faces);
  EXPECT_EQ(far.loop().length, 4u);
  EXPECT_FALSE(h.nodes[x].slot.has_value()) << "the ear left the queue";
  EXPECT_TRUE(h.ears.empty());
}

TEST(EarClipping, AnEarWhoseClosingEdgeExistsIsNoEar) {
  FarLoop far(5);
  HoleFilling& h = far.h();
  const std::size_t x = *far.loop().head;
  // Adds the edge from the ear's third node back to its first, which clipping would otherwise
  // create. The next ear closes between other vertices and keeps its score.
  far.cage_growth.front.add_edge(h.vertex(h.next(h.next(x))), h.vertex(x), 0);
  EXPECT_FALSE(far.cage_growth.ear_score(x, far.loop()).has_value());
  EXPECT_TRUE(far.cage_growth.ear_score(h.next(x), far.loop()).has_value());
}

}  // namespace
}  // namespace vossic::tools::autocage
