/*
 * Checks the detection pass at two levels. Hand-made passes of two colliders test the scheduling
 * alone: which pairs, self tests and fast movers a given step takes up. Whole scenes then go
 * through CollisionScene::detect, which raises the step counter and has the engine build missing
 * colliders, find tetrahedron pairs and mark islands outside the world. Colliders outlive a pass,
 * so several tests change positions, islands or due steps between two passes and check what the
 * later one takes over.
 */
#include "core/collision/colliders.hpp"
#include "core/collision/triangle_intersection.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "colliders_test_scene.hpp"

namespace vossic::collision::colliders {
namespace {

using colliders_test::CollisionScene;
using colliders_test::pairs_join;
using engine_test::box;

constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

// Two colliders and their islands, for the pair and scheduling rules.
struct TwoColliders {
  Collider colliders[2];
  island::Island islands[2];

  // The pass holds pointers into this struct, so the struct must outlive it and stay in place.
  // Position i in the pass is collider i here, which is what the index results in the tests refer
  // to.
  Pass pass(std::uint32_t step, double dt = 0.01) const {
    Pass p;
    p.input.step = step;
    p.input.dt = dt;
    for (int i = 0; i < 2; ++i) {
      p.colliders.push_back(&colliders[i]);
      p.islands.push_back(&islands[i]);
    }
    return p;
  }
};

struct AdmitsCase {
  std::string name;
  std::uint8_t state_a, state_b;
  bool moving_a, moving_b;
  std::int32_t due_a, due_b, phase_a, phase_b;
  std::uint32_t step;
  bool same_piece;
  bool admitted;
};

// A pair needs two different pieces, at least one side not driven and at least one side moving.
// Then it is taken up if either collider is due, or if the phase sum and the step leave the same
// remainder by 8: phases 2 and 3 give 5 and match step 5, phases 1 and 2 give 3 and do not.
TEST(CollidersPass, PairRules) {
  const std::uint8_t awake = island::STATE_AWAKE, driven = island::STATE_DRIVEN, asleep = island::STATE_ASLEEP;
  const std::vector<AdmitsCase> cases = {
      {"two awake islands due now", awake, awake, true, true, 5, 5, 0, 1, 5, false, true},
      {"both driven", driven, driven, true, true, 5, 5, 0, 1, 5, false, false},
      {"driven and awake", driven, awake, true, true, 5, 5, 0, 1, 5, false, true},
      {"neither moving", asleep, driven, false, false, 5, 5, 0, 1, 5, false, false},
      {"one moving", asleep, awake, false, true, 5, 5, 0, 1, 5, false, true},
      {"same piece", awake, awake, true, true, 5, 5, 0, 1, 5, true, false},
      {"both due later, off phase", awake, awake, true, true, 9, 9, 1, 2, 5, false, false},
      {"both due later, on phase", awake, awake, true, true, 9, 9, 2, 3, 5, false, true},
      {"one due later", awake, awake, true, true, 5, 9, 1, 2, 5, false, true},
      // The step counter past 2^31 is a negative step: remainders keep the
      // dividend's sign, so −3 mod 8 is −3, which phases −1 and −2 match.
      {"negative step, phases summing to -3", awake, awake, true, true, 0, 0, -1, -2, 0xFFFFFFFDu, false, true},
      {"negative step, phases summing to 5", awake, awake, true, true, 0, 0, 2, 3, 0xFFFFFFFDu, false, false},
      // int max + 2 wraps to −2^31 + 1, whose signed remainder is −7.
      {"phase sum wraps", awake, awake, true, true, 0, 0, int_max, 2, 0xFFFFFFF9u, false, true},
      {"phase sum wraps, other step", awake, awake, true, true, 0, 0, int_max, 2, 0xFFFFFFF8u, false, false},
  };
  for (const AdmitsCase& c : cases) {
    TwoColliders t;
    t.islands[0].state = c.state_a;
    t.islands[1].state = c.state_b;
    t.islands[0].piece = 1;
    t.islands[1].piece = c.same_piece ? 1 : 2;
    t.colliders[0].moving = c.moving_a;
    t.colliders[1].moving = c.moving_b;
    t.colliders[0].due_step = c.due_a;
    t.colliders[1].due_step = c.due_b;
    t.colliders[0].phase = c.phase_a;
    t.colliders[1].phase = c.phase_b;
    const Pass pass = t.pass(c.step);
    EXPECT_EQ(pass.admits(0, 1), c.admitted) << c.name;
    EXPECT_EQ(pass.admits(1, 0), c.admitted) << c.name;
  }
}

struct SelfTestCase {
  std::string name;
  std::uint8_t state;
  bool moving, self_collision;
  std::int32_t due, phase;
  std::uint32_t step;
  bool due_now;
  std::size_t vertices = 8;
};

// A self test needs an awake, moving island with self collision on and more than five vertices. It
// then runs on the due step, or when the step's remainder by 8 equals the collider's own phase:
// step 11 leaves 3 and matches phase 3, step 12 leaves 4 and does not.
TEST(CollidersPass, SelfTestsAreDueOnTheirStepAndPhase) {
  const std::vector<SelfTestCase> cases = {
      {"due step", island::STATE_AWAKE, true, true, 12, 1, 12, true},
      {"phase step", island::STATE_AWAKE, true, true, 20, 3, 11, true},
      {"neither", island::STATE_AWAKE, true, true, 20, 3, 12, false},
      {"switched off", island::STATE_AWAKE, true, false, 12, 1, 12, false},
      {"not moving", island::STATE_ASLEEP, false, true, 12, 1, 12, false},
      {"driven", island::STATE_DRIVEN, true, true, 12, 1, 12, false},
      // Step −5 and phase 3: −5 mod 8 = −5 is not 3 (an unsigned remainder would say 3).
      {"negative step off phase", island::STATE_AWAKE, true, true, 0, 3, 0xFFFFFFFBu, false},
      {"negative step on phase", island::STATE_AWAKE, true, true, 0, -5, 0xFFFFFFFBu, true},
      // Any two triangles over five vertices share one: nothing to find.
      {"one tetrahedron", island::STATE_AWAKE, true, true, 12, 1, 12, false, 4},
      {"five vertices", island::STATE_AWAKE, true, true, 12, 1, 12, false, 5},
      {"six vertices", island::STATE_AWAKE, true, true, 12, 1, 12, true, 6},
  };
  for (const SelfTestCase& c : cases) {
    TwoColliders t;
    t.islands[0].state = c.state;
    t.colliders[0].moving = c.moving;
    t.colliders[0].self_collision = c.self_collision;
    t.colliders[0].due_step = c.due;
    t.colliders[0].phase = c.phase;
    t.colliders[0].nodes.assign(c.vertices, NodeIndex(0));
    // The second collider is never due.
    t.colliders[1].due_step = 1000;
    // Phase 1 matches none of the steps used: 12, 11 and −5 leave 4, 3 and −5.
    t.colliders[1].phase = 1;
    const std::vector<std::uint32_t> due = t.pass(c.step).due_self_tests();
    EXPECT_EQ(due, c.due_now ? std::vector<std::uint32_t>{0} : std::vector<std::uint32_t>{}) << c.name;
  }
}

TEST(CollidersPass, FastMoversTravelMoreThanASixthOfTheirDiagonal) {
  TwoColliders t;
  for (Collider& c : t.colliders) {
    c.moving = true;
    c.bounds = {{0, 0, 0}, {6, 0, 0}};
  }
  // dt = 1: 36 · |v|² against |e|² = 36.
  t.colliders[0].velocity = {1, 0, 0};                    // exactly a sixth: not fast
  t.colliders[1].velocity = {1.0000001, 0, 0};            // just beyond
  EXPECT_EQ(t.pass(0, 1.0).fast_movers(), std::vector<std::uint32_t>{1});
  t.colliders[1].moving = false;
  EXPECT_TRUE(t.pass(0, 1.0).fast_movers().empty());
  // Colliders handed in as fast movers are left out of the broadphase list, here collider 1.
  EXPECT_EQ(t.pass(0, 1.0).broadphase(std::vector<std::uint32_t>{1}), std::vector<std::uint32_t>{0});
}

// Nine overlapping boxes in a grid, one of them folded onto itself, and a fast
// mover crossing the grid: every kind of pair job runs.
CollisionScene busy_scene() {
  CollisionScene scene;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Each box is 1.0 wide and the spacing is 0.8, so neighbours overlap by 0.2 along the grid
      // axes.
      const Vector3 at{i * 0.8, j * 0.8, (i + j) * 0.13};
      scene.add(box(2, 2, 2, 0.5, at), {0.01 * i, -0.02 * j, 0.0});
    }
  }
  TetrahedralMesh strip = box(6, 1, 1, 0.5, {0.3, 0.3, 3.0});
  // The strip runs from x 0.3 to 3.3. Its last two node columns, at 2.8 and 3.3, move to 0.4 and
  // 0.9, so the end lies inside the start and the surface crosses itself. At z 3.0 the strip stays
  // above the grid, whose top is at 1.52.
  for (Vector3& p : strip.positions) {
    if (p.x > 2.7) p = p + Vector3{-2.4, 0.2, 0.1};
  }
  scene.add(strip);
  // At a dt of 0.01 this box travels 1.0 per step, more than its own diagonal of about 0.87. Its
  // front face starts at x −0.7 and would end at 0.3, past the grid's first face at 0, so the
  // sweep has something to stop.
  scene.add(box(1, 1, 1, 0.5, {-1.2, 0.9, 0.2}), {100.0, 0.0, 0.0});
  return scene;
}

TEST(Colliders, ReportIsTheSameForAnyWorkerCount) {
  // Each worker count gets a scene of its own, because a pass changes its scene: the counter goes
  // up and stops are applied to the nodes.
  CollisionScene one = busy_scene();
  CollisionScene zero = busy_scene();
  CollisionScene eight = busy_scene();
  for (std::uint32_t pass = 0; pass < 3; ++pass) {
    const CollisionReport a = one.detect(1);
    const CollisionReport b = zero.detect(0);
    const CollisionReport c = eight.detect(8);
    SCOPED_TRACE("pass " + std::to_string(pass));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(one.engine.nodes.positions, eight.engine.nodes.positions);
    if (pass == 0) {
      EXPECT_GT(a.pairs.size(), 50u);
      EXPECT_FALSE(a.self_tested_islands.empty());
      EXPECT_EQ(a.fast_moving_islands.size(), 1u);
      EXPECT_EQ(a.stops.size(), 1u);
    }
    // Strictly ascending: the report is sorted and names no pair twice, however the work was
    // split.
    for (std::size_t k = 1; k < a.pairs.size(); ++k) EXPECT_LT(a.pairs[k - 1], a.pairs[k]);
    for (const TetrahedronPair& p : a.pairs) EXPECT_LE(p[0], p[1]);
    // As after a solve: every other island is refitted for the next step,
    // so later passes also go through the phase rules.
    for (CollisionScene* scene : {&one, &zero, &eight}) {
      const auto& islands = scene->engine.islands.islands;
      // The counter already stands at the pass just run. After pass 0 the refitted colliders are
      // due on the very next step; after pass 1 they are due one step later than pass 2, which
      // therefore meets them before their due step.
      for (std::size_t i = 0; i < islands.size(); i += 2) {
        scene->engine.colliders.refit(islands[i].id, scene->engine.nodes, scene->engine.substep_count + 1 + pass);
      }
    }
  }
}

TEST(Colliders, OverlappingAwakeObjectsArePaired) {
  CollisionScene scene;
  const ObjectIndex a = scene.add(box(2, 2, 2, 0.5));
  const ObjectIndex b = scene.add(box(2, 2, 2, 0.5, {0.7, 0.3, 0.2}));
  scene.add(box(1, 1, 1, 0.5, {5, 5, 5}));  // far away
  const CollisionReport report = scene.detect();
  ASSERT_FALSE(report.pairs.empty());
  EXPECT_TRUE(pairs_join(report.pairs, scene.tetrahedra_of(a), scene.tetrahedra_of(b)));
  EXPECT_TRUE(report.fast_moving_islands.empty());
  EXPECT_TRUE(report.stops.empty());
}

// A collider pair's descent runs over trees whose leaves are the triangles
// of one tetrahedron; it must give every tetrahedron pair behind a crossing
// of the two surfaces (outer faces, shared inner faces and faces to another
// island alike), which a test of every triangle against every other lists.
TEST(Colliders, MidphaseGivesTheTetrahedronPairsOfEveryCrossing) {
  struct Case {
    const char* name;
    std::uint32_t cells;  // of the second box along x and z: a large one has no groups
    Vector3 offset;       // of the second box
    bool crossing;
  };
  // The first box spans 0 to 1 on each axis. An x offset of 1.0 lays two faces in one plane, which
  // still counts as a crossing, while 1.2 leaves a gap of 0.2.
  const Case cases[] = {
      {"sunk corner", 2, {0.7, 0.3, 0.2}, true},
      {"face on face", 2, {1.0, 0.25, 0.0}, true},
      {"sunk deep", 2, {0.2, 0.1, 0.05}, true},
      {"apart", 2, {1.2, 0.0, 0.0}, false},
      {"sunk into a large box", 8, {0.7, 0.3, 0.2}, true},
  };
  for (const Case& c : cases) {
    CollisionScene scene;
    const ObjectIndex a = scene.add(box(2, 2, 2, 0.5));
    const ObjectIndex b = scene.add(box(c.cells, 2, c.cells, 0.35, c.offset));
    scene.detect();
    const Collider* first = scene.engine.colliders.find(scene.island_of(a).id);
    const Collider* second = scene.engine.colliders.find(scene.island_of(b).id);
    ASSERT_TRUE(first != nullptr && second != nullptr) << c.name;
    // A set, since neighbouring triangles can lead to the same tetrahedron pair. One crossing can
    // also give several pairs, because an inner face belongs to two tetrahedra.
    std::set<TetrahedronPair> expected;
    for (std::uint32_t i = 0; i < first->triangles.size(); ++i) {
      for (std::uint32_t j = 0; j < second->triangles.size(); ++j) {
        if (!triangle_intersection::triangles_intersect(first->mesh().corners(i), second->mesh().corners(j))) continue;
        for (const TetrahedronPair& pair : first->tetrahedron_pairs(i, *second, j)) expected.insert(pair);
      }
    }
    EXPECT_EQ(!expected.empty(), c.crossing) << c.name;
    const std::vector<TetrahedronPair> found = midphase_pairs(*first, *second);
    EXPECT_EQ(std::set<TetrahedronPair>(found.begin(), found.end()), expected) << c.name;
    ASSERT_TRUE(first->group_tree.has_value()) << c.name;
    EXPECT_LT(first->group_tree->nodes().size(), first->tree->nodes().size()) << "fewer leaves than triangles";
    // The large box has no group tree, so the last case checks a descent between a collider with
    // one and a collider without.
    EXPECT_EQ(second->group_tree.has_value(), c.cells == 2) << c.name;
  }
}

TEST(Colliders, PassiveAndSamePieceIslandsAreNeverPaired) {
  struct Case {
    std::string name;
    std::uint8_t state_a, state_b;
    bool same_piece;
  };
  const std::vector<Case> cases = {
      {"same piece", island::STATE_AWAKE, island::STATE_AWAKE, true},
      {"both driven", island::STATE_DRIVEN, island::STATE_DRIVEN, false},
      {"asleep and driven at rest", island::STATE_ASLEEP, island::STATE_DRIVEN, false},
  };
  for (const Case& c : cases) {
    CollisionScene scene;
    scene.add(box(2, 2, 2, 0.5), {0.1, 0, 0});
    scene.add(box(2, 2, 2, 0.5, {0.7, 0.3, 0.2}), {0.1, 0, 0});
    auto& islands = scene.engine.islands.islands;
    // State and piece are overwritten only after both adds, since each add updates the islands.
    // The node velocities stay in place, yet the asleep and driven case expects no pair: they do
    // not make such islands moving.
    islands[0].state = c.state_a;
    islands[1].state = c.state_b;
    if (c.same_piece) islands[1].piece = islands[0].piece;
    EXPECT_TRUE(scene.detect().pairs.empty()) << c.name;
  }
}

TEST(Colliders, NoIslandsLeaveNoColliders) {
  CollisionScene scene;
  const ObjectIndex a = scene.add(box(1, 1, 1));
  scene.add(box(1, 1, 1, 1.0, {0.5, 0.5, 0.5}));
  EXPECT_FALSE(scene.detect().pairs.empty());
  EXPECT_EQ(scene.engine.colliders.all().size(), 2u);
  ASSERT_TRUE(scene.engine.set_object_disabled(a, true).has_value());
  ASSERT_TRUE(scene.engine.set_object_disabled(ObjectIndex{1}, true).has_value());
  scene.engine.update_islands();
  ASSERT_TRUE(scene.engine.islands.islands.empty());
  EXPECT_EQ(scene.detect(), CollisionReport{});
  EXPECT_TRUE(scene.engine.colliders.all().empty());
}

TEST(Colliders, NewCollidersTakeTheNextPhaseAndOldOnesKeepTheirs) {
  CollisionScene scene;
  scene.add(box(1, 1, 1));
  const ObjectIndex middle = scene.add(box(1, 1, 1, 1.0, {3, 0, 0}));
  scene.add(box(1, 1, 1, 1.0, {6, 0, 0}));
  scene.detect();
  std::vector<std::int32_t> phases;
  for (const auto& [id, c] : scene.engine.colliders.all()) phases.push_back(c.phase);
  EXPECT_EQ(phases, (std::vector<std::int32_t>{0, 1, 2}));

  // The changed island is replaced, and its old collider goes with it. The new collider takes
  // phase 3, not the freed 1, and stands last.
  scene.engine.islands.mark_changed(scene.island_of(middle).id);
  scene.engine.update_islands();
  // Read before the pass, which raises the counter by one first; a new collider is due in the very
  // pass that builds it.
  const std::uint32_t step = scene.engine.substep_count + 1;
  scene.detect();
  phases.clear();
  std::vector<std::int32_t> due;
  for (const auto& [id, c] : scene.engine.colliders.all()) {
    phases.push_back(c.phase);
    due.push_back(c.due_step);
  }
  EXPECT_EQ(phases, (std::vector<std::int32_t>{0, 2, 3}));
  EXPECT_EQ(due.back(), static_cast<std::int32_t>(step));
}

TEST(Colliders, RefitMovesTheColliderAndSetsItsDueStep) {
  CollisionScene scene;
  const ObjectIndex a = scene.add(box(1, 1, 1));
  const ObjectIndex b = scene.add(box(1, 1, 1, 1.0, {3, 0.2, 0.3}));
  EXPECT_TRUE(scene.detect().pairs.empty());
  const IslandId id = scene.island_of(b).id;
  for (NodeIndex n : scene.engine.objects[b.as_size()].nodes) scene.engine.nodes.positions[n.as_size()].x -= 2.5;
  // Moving the nodes does not touch the collider; the refit does, taking its lower x bound from 3
  // to 3 − 2.5 = 0.5. The due step is stored signed, so 0xFFFFFFFF becomes −1.
  scene.engine.colliders.refit(id, scene.engine.nodes, 0xFFFFFFFFu);
  const Collider* c = scene.engine.colliders.find(id);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->due_step, -1);
  EXPECT_EQ(c->bounds.minimum.x, 0.5);
  const CollisionReport report = scene.detect();
  ASSERT_FALSE(report.pairs.empty());
  EXPECT_TRUE(pairs_join(report.pairs, scene.tetrahedra_of(a), scene.tetrahedra_of(b)));
  // Refitting an island without collider does nothing.
  scene.engine.colliders.refit(id + 100, scene.engine.nodes, 3);
  EXPECT_EQ(scene.engine.colliders.all().size(), 2u);
}

TEST(Colliders, RebuildTakesTheMovingStatusOfTheNextPass) {
  CollisionScene scene;
  scene.add(box(1, 1, 1));
  // This reference is used across the passes, so nothing in between may add an object or update
  // the islands.
  island::Island& island = scene.engine.islands.islands[0];
  island.state = island::STATE_DRIVEN;
  scene.detect();
  EXPECT_FALSE(scene.engine.colliders.find(island.id)->moving);
  // The motion is noted after the collider was built, so the kept collider does not take it over.
  // A newly built one does; by then the motion step lies two steps back and still counts.
  island.motion_step = scene.engine.substep_count;
  scene.detect();
  EXPECT_FALSE(scene.engine.colliders.find(island.id)->moving);  // kept for life
  scene.engine.colliders.rebuild(island.id);
  EXPECT_EQ(scene.engine.colliders.find(island.id), nullptr);
  scene.detect();
  EXPECT_TRUE(scene.engine.colliders.find(island.id)->moving);
}

TEST(Colliders, IslandsOutsideTheWorldAreMarkedAndPinned) {
  struct Case {
    std::string name;
    Vector3 offset;  // of a unit cube
    bool outside;
  };
  // The offset moves a cube spanning 0 to 1, so 998.98 puts its far side at 999.98. That falls
  // into the top grid cell, which already counts as outside, while 999.9 lies a few cells lower.
  const std::vector<Case> cases = {
      {"inside", {998.9, 0, 0}, false},          // max x 999.9: cell 65531.4
      {"at the top cell", {998.98, 0, 0}, true}, // max x 999.98: cell 65534.3
      {"below the region", {0, -1000.5, 0}, true},
      {"far above", {0, 0, 5000}, true},
  };
  for (const Case& c : cases) {
    CollisionScene scene;
    scene.add(box(1, 1, 1, 1.0, c.offset));
    scene.add(box(1, 1, 1));
    scene.detect();
    const island::Island& moved = scene.engine.islands.islands[0];
    EXPECT_EQ(moved.left_world, c.outside) << c.name;
    EXPECT_FALSE(scene.engine.islands.islands[1].left_world) << c.name;

    // Detection only marks the island; this call turns the mark into driven nodes.
    scene.engine.pin_escaped_islands();
    for (NodeIndex n : scene.engine.objects[0].nodes) {
      EXPECT_EQ(scene.engine.nodes.has(n, node::DRIVEN), c.outside) << c.name;
    }
    if (!c.outside) continue;
    // Pinned islands are rebuilt as driven islands at rest; their colliders
    // stay outside and keep marking them.
    scene.engine.update_islands();
    scene.detect();
    // The rebuilt island stands last now, so index 0 and `moved` no longer name it.
    EXPECT_EQ(scene.engine.islands.islands.back().state, island::STATE_DRIVEN) << c.name;
    EXPECT_TRUE(scene.engine.islands.islands.back().left_world) << c.name;
  }
}

}  // namespace
}  // namespace vossic::collision::colliders
