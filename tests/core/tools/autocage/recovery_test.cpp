/*
 * Checks what cage growth does with hole loops that wait for recovery. recover() either deletes
 * faces around a spot and leaves a small blocker sphere there, or finishes without touching the
 * front when no loop edge has a face. It also raises the restart and larger-faces flags, depending
 * on the spheres already near the spot, the edge length and the number of waiting loops. It
 * changes the front, the spheres and the flags in place, so the tests build a new Stalled for each
 * run. The last two tests call is_pinched and remove_stray_components directly on a front edited
 * by hand.
 */
#include <gtest/gtest.h>

#include "core/tools/autocage/cage_growth.hpp"
#include "core/tools/autocage/front_mesh_invariants.hpp"
#include "cage_growth_fixture.hpp"
#include "open_front.hpp"

namespace vossic::tools::autocage {
namespace {

// An open cylinder of 12 rim vertices far above the square input, its rim
// loop waiting for recovery.
struct Stalled {
  // Declared before cage_growth because members are initialised in declaration order and the
  // constructor hands the surface on.
  InputSurface surface = square_surface();
  CageGrowth cage_growth;
  // Entries 0 to 11 are the rim, 12 to 23 the bottom ring and 24 the centre of the bottom.
  std::vector<std::size_t> ids;

  explicit Stalled(double edge_length = 0.3)
      : cage_growth(surface, Triangle{{{0, 0, 3}, {0.3, 0, 3}, {0, 0.3, 3}}}, area_for_edge(edge_length), 0.05) {
    // The cylinder has to be in place before extract_loop(0), whose result is dereferenced and so
    // must hold a loop.
    ids = open_cylinder(cage_growth, 12);
    cage_growth.filling_holes = true;
    cage_growth.hole_filling.recovery.push_back(*cage_growth.extract_loop(0));
  }
};

TEST(Recovery, WithoutAFaceAtAnyLoopEdgeFinishes) {
  Stalled s;
  HoleFilling& h = s.cage_growth.hole_filling;
  // A loop over rim vertices that no edge joins.
  h.recovery = {h.new_loop(std::vector<std::size_t>{s.ids[0], s.ids[3], s.ids[6]}, 77)};
  const std::size_t faces = s.cage_growth.front.live_faces.size();
  // With no face beside the loop there is nothing to clear, so the outcome is Finished: same
  // faces, no sphere, the loop still in the list and the live edges still of generation 0.
  EXPECT_EQ(s.cage_growth.recover(), StepOutcome::Finished);
  EXPECT_EQ(s.cage_growth.front.live_faces.size(), faces);
  EXPECT_TRUE(s.cage_growth.blocker_spheres.empty());
  EXPECT_EQ(h.recovery.size(), 1u);
  for (std::size_t e : s.cage_growth.front.live_edges) EXPECT_EQ(s.cage_growth.front.edges[e].generation, 0u);
}

TEST(Recovery, ClearsTheSpotAndRestartsTheFront) {
  Stalled s;
  const std::size_t faces = s.cage_growth.front.live_faces.size();
  EXPECT_EQ(s.cage_growth.recover(), StepOutcome::Progress);
  ASSERT_EQ(s.cage_growth.blocker_spheres.size(), 1u);
  // An edge length of 0.3 gives a radius of 0.03.
  EXPECT_DOUBLE_EQ(s.cage_growth.blocker_spheres[0].radius, s.cage_growth.edge_length / 10.0);
  EXPECT_LT(s.cage_growth.front.live_faces.size(), faces);
  // The mark is the index of the last live face after the deletions, so 30 remaining faces would
  // give 29.
  EXPECT_EQ(s.cage_growth.face_mark, static_cast<std::ptrdiff_t>(s.cage_growth.front.live_faces.size()) - 1);
  EXPECT_FALSE(s.cage_growth.filling_holes);
  EXPECT_FALSE(s.cage_growth.restart_requested);
  EXPECT_TRUE(s.cage_growth.hole_filling.recovery.empty());
  EXPECT_FALSE(check_invariants(s.cage_growth.front).has_value());
  // The front now grows the restarted loop's edges.
  std::size_t growing = 0;
  for (std::size_t e : s.cage_growth.front.live_edges) {
    const FrontEdge& edge = s.cage_growth.front.edges[e];
    // One face makes an edge open, and the current generation makes it part of the loop being
    // grown. Deletion alone would not be enough, since growth has to find these edges by their
    // generation.
    if (edge.faces.size() == 1 && edge.generation == s.cage_growth.generation) ++growing;
  }
  EXPECT_GT(growing, 0u);
  // No face is left hanging by a corner.
  for (std::size_t f : s.cage_growth.front.live_faces) EXPECT_FALSE(s.cage_growth.is_pinched(f)) << f;
}

// Two conditions lead to a restart: a fifth sphere near one spot, or an edge length over a bound
// between 0.7 and 0.75. Their squares, 0.49 and 0.5625, lie on either side of 0.5.
TEST(Recovery, PiledUpSpheresAskForARestart) {
  struct Case {
    const char* name;
    double edge_length;
    // Spheres placed before recover() adds its own, so 4 here makes the new one the fifth.
    std::size_t earlier;
    bool restart;
  };
  const Case cases[] = {
      {"fourth sphere on the spot", 0.3, 3, false},
      {"fifth sphere on the spot", 0.3, 4, true},
      {"first sphere, L just below sqrt 0.5", 0.7, 0, false},
      {"first sphere, L = 0.75", 0.75, 0, true},
  };
  for (const Case& c : cases) {
    // Where the sphere goes: a dry run on a copy.
    Stalled probe(c.edge_length);
    CageGrowth copy = probe.cage_growth;
    copy.recover();
    ASSERT_EQ(copy.blocker_spheres.size(), 1u) << c.name;
    const Vector3 spot = copy.blocker_spheres[0].centre;

    // Built exactly like the probe, so recovery picks the same spot again.
    Stalled s(c.edge_length);
    for (std::size_t i = 0; i < c.earlier; ++i) {
      // The centres are 0.01 apart, so four of them reach 0.03 from the spot. They must be counted
      // by nearness, not by equal centres.
      s.cage_growth.blocker_spheres.push_back({spot + Vector3{0.01 * static_cast<double>(i), 0, 0}, 0.001});
    }
    s.cage_growth.recover();
    EXPECT_EQ(s.cage_growth.restart_requested, c.restart) << c.name;
  }
}

// The limit is 20 waiting loops: 19 leave both flags down, 20 raise both together.
TEST(Recovery, LoopsFailingAllOverAskForLargerFaces) {
  struct Case {
    std::size_t loops;
    bool larger_faces;
  } cases[] = {{1, false}, {19, false}, {20, true}, {40, true}};
  for (const Case& c : cases) {
    Stalled s;
    HoleFilling& h = s.cage_growth.hole_filling;
    const std::vector<std::size_t> rim = h.loop_vertices(h.recovery[0]);
    // Starts at 1 because Stalled already queued one loop. The copies share its rim and id, so the
    // limit counts list entries and not distinct loops.
    for (std::size_t i = 1; i < c.loops; ++i) h.recovery.push_back(h.new_loop(rim, h.recovery[0].id));
    s.cage_growth.recover();
    EXPECT_EQ(s.cage_growth.faces_too_small, c.larger_faces) << c.loops;
    EXPECT_EQ(s.cage_growth.restart_requested, c.larger_faces) << c.loops;
  }
}

TEST(Recovery, PinchedFacesAreFound) {
  Stalled s;
  FrontMesh& front = s.cage_growth.front;
  // Wall quad 0 is (rim 0, rim 1, bottom 1) and (rim 0, bottom 1, bottom 0):
  // deleting the second opens the first at rim 0 on two sides.
  std::optional<std::size_t> lower, upper, fan;
  const std::size_t r0 = s.ids[0], r1 = s.ids[1], b0 = s.ids[12], b1 = s.ids[13], centre = s.ids[24];
  for (std::size_t f : front.live_faces) {
    const auto& c = front.faces[f].corners;
    const auto has = [&](std::size_t v) { return c[0] == v || c[1] == v || c[2] == v; };
    if (has(r0) && has(b1) && has(b0)) lower = f;
    if (has(r0) && has(r1) && has(b1)) upper = f;
    if (has(b0) && has(b1) && has(centre)) fan = f;
  }
  ASSERT_TRUE(lower && upper && fan);
  EXPECT_FALSE(s.cage_growth.is_pinched(*upper)) << "one open edge only";
  // The diagonal opened by this deletion takes the next generation, while the rim edge keeps its
  // older one, so the two open edges count as different loops.
  front.delete_face(*lower, s.cage_growth.next_generation);
  const std::size_t rim = *front.edge_between(r0, r1), diagonal = *front.edge_between(r0, b1);
  ASSERT_EQ(front.edges[diagonal].faces.size(), 1u);
  EXPECT_FALSE(s.cage_growth.is_pinched(*upper)) << "open edges of two loops";
  // Equal generations put both open edges in one loop, which is the only thing that changes
  // between the two checks of the upper face.
  front.edges[diagonal].generation = front.edges[rim].generation;
  EXPECT_TRUE(s.cage_growth.is_pinched(*upper)) << "two open edges of one loop meet at rim 0";
  // The deleted face shared only the edge from bottom 0 to bottom 1 with this one, so it has a
  // single open edge.
  EXPECT_FALSE(s.cage_growth.is_pinched(*fan));
}

TEST(Recovery, StrayComponentsAreRemoved) {
  for (bool seed_alive : {true, false}) {
    Stalled s;
    FrontMesh& front = s.cage_growth.front;
    const std::size_t cylinder = front.live_faces.size();
    // A lone face away from the cylinder.
    const std::size_t a = front.add_vertex({2, 2, 3}), b = front.add_vertex({2.3, 2, 3}), c = front.add_vertex({2, 2.3, 3});
    const std::size_t lone = front.add_face({front.add_edge(a, b, 5), front.add_edge(b, c, 5), front.add_edge(c, a, 5)});
    std::size_t kept = cylinder;
    if (!seed_alive) {
      // The seed goes, and the lone face takes its place at the head of the
      // live list: it starts the flood but holds the smaller part.
      ASSERT_EQ(front.live_faces[0], s.cage_growth.seed_face);
      // Deletion fills the gap with the last live face, which is the lone face just added, so it
      // moves to index 0.
      front.delete_face(s.cage_growth.seed_face, s.cage_growth.next_generation);
      ASSERT_EQ(front.live_faces[0], lone);
      kept = cylinder - 1;
    }
    s.cage_growth.remove_stray_components();
    EXPECT_TRUE(front.faces[lone].deleted) << seed_alive;
    EXPECT_EQ(front.live_faces.size(), kept) << seed_alive;
    // When the old seed is gone, seed_face must have been moved to a face of the surviving part,
    // or this would read a deleted face.
    EXPECT_FALSE(front.faces[s.cage_growth.seed_face].deleted) << seed_alive;
    EXPECT_FALSE(check_invariants(front).has_value());
  }
}

}  // namespace
}  // namespace vossic::tools::autocage
