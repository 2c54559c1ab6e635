/*
 * Runs island updates on small meshes and checks the resulting islands, their order and ids, and
 * the lookups from nodes and elements back to islands. Most tests add objects, set node flags,
 * then call update_islands; the flags must be in place first, because they decide where a
 * connected mesh is cut into islands of different state. One test calls the rebuild directly to
 * see which ids it dissolves, and the last one checks piece lookup on a hand-made list.
 */
#include "core/island/island_rebuild.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "../engine/engine_test_meshes.hpp"
#include "core/error/internal_fault.hpp"

namespace vossic::island {
namespace {

using engine::Engine;
using engine_test::add;
using engine_test::engine_with_material;

TEST(IslandUpdate, ANewAwakeObjectIsOneIsland) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  engine.update_islands();
  ASSERT_EQ(engine.islands.islands.size(), 1u);
  const Island& island = engine.islands.islands[0];
  EXPECT_EQ(island.id, 1u);
  EXPECT_EQ(island.piece, 1u);
  EXPECT_EQ(island.state, STATE_AWAKE);
  EXPECT_EQ(island.nodes.size(), 4u);
  EXPECT_EQ(island.tetrahedra, std::vector<TetrahedronIndex>{TetrahedronIndex{0}});
  EXPECT_EQ(island.mass, engine.elements[0].mass);
  EXPECT_FALSE(island.has_driven_node || island.touches_sleeping || island.has_never_sleep || island.changed);
  EXPECT_TRUE(engine.islands.pending.empty());
  // The per-node and per-element tables hold island ids, not positions in the island list; ids
  // start at 1 while positions start at 0.
  EXPECT_EQ(engine.islands.node_islands[3], IslandId{1});
  EXPECT_EQ(engine.islands.tetrahedron_islands[0], IslandId{1});
}

TEST(IslandUpdate, LargeIslandsOrderTheirNodesByPartLabel) {
  Engine engine = engine_with_material();
  add(engine, engine_test::box(3, 3, 3));  // 64 nodes: two parts
  engine.update_islands();
  ASSERT_EQ(engine.islands.islands.size(), 1u);
  const Island& island = engine.islands.islands[0];
  ASSERT_EQ(island.nodes.size(), 64u);
  // The box has 3 × 3 × 3 = 27 cubes of 6 tetrahedra each, which gives 162.
  EXPECT_EQ(island.tetrahedra.size(), 162u);
  // Nodes are sorted by part label first and by index within a label. The strict comparison also
  // rules out a node that is listed twice.
  for (std::size_t i = 1; i < island.nodes.size(); ++i) {
    const NodeIndex a = island.nodes[i - 1];
    const NodeIndex b = island.nodes[i];
    const auto la = engine.nodes.part_labels[a.as_size()];
    const auto lb = engine.nodes.part_labels[b.as_size()];
    EXPECT_TRUE(la < lb || (la == lb && a < b)) << i;
  }
  // The last node carries the highest label, so label 1 here shows that the order check above
  // really crossed from one part to the next.
  EXPECT_EQ(engine.nodes.part_labels[island.nodes.back().as_size()], 1u);
}

TEST(IslandUpdate, AnAsleepObjectSplitsAlongPartLabelsIntoOnePiece) {
  Engine engine = engine_with_material();
  add(engine, engine_test::box(4, 3, 5));  // 120 connected nodes: three parts of 40
  for (auto& flags : engine.nodes.flags) flags |= node::ASLEEP;
  // Every node starts with a velocity, so the zero check further down can only pass if the update
  // clears it for asleep nodes.
  for (auto& velocity : engine.nodes.velocities) velocity = {0, -1, 0};
  engine.update_islands();

  const auto& islands = engine.islands.islands;
  // Three labels need at least three islands, as no island may mix labels. The count is a lower
  // bound because the test does not require each part to form a single island.
  ASSERT_GE(islands.size(), 3u);
  std::set<std::uint32_t> labels_seen;
  for (const Island& island : islands) {
    EXPECT_EQ(island.state, STATE_ASLEEP);
    EXPECT_EQ(island.piece, islands[0].piece);
    std::set<std::uint32_t> labels;
    for (NodeIndex node : island.nodes) labels.insert(engine.nodes.part_labels[node.as_size()]);
    EXPECT_EQ(labels.size(), 1u) << "island " << island.id << " mixes part labels";
    labels_seen.insert(*labels.begin());
  }
  EXPECT_EQ(labels_seen, (std::set<std::uint32_t>{0, 1, 2}));
  for (const auto& velocity : engine.nodes.velocities) EXPECT_EQ(velocity, Vector3{});

  // Every element is owned by the island of its lowest corner.
  for (std::size_t t = 0; t < engine.elements.size(); ++t) {
    const auto& corners = engine.elements[t].nodes;
    const NodeIndex lowest = *std::min_element(corners.begin(), corners.end());
    EXPECT_EQ(engine.islands.tetrahedron_islands[t], engine.islands.node_islands[lowest.as_size()]) << t;
  }
  // The asleep islands are tied together by adjacency.
  EXPECT_GE(engine.islands.adjacent_pairs.size(), islands.size() - 1);
}

TEST(IslandUpdate, IdsFollowGroupSizeThenFirstNodeAndAreNeverReused) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  // A single cube has 8 nodes against 4 for a tetrahedron, so this object is numbered first
  // although it was added second.
  add(engine, engine_test::box(1, 1, 1, 1.0, {5, 0, 0}));
  add(engine, engine_test::single_tetrahedron({10, 0, 0}));
  engine.update_islands();
  const auto& islands = engine.islands.islands;
  ASSERT_EQ(islands.size(), 3u);
  // Largest group first; equal sizes in order of their smallest node.
  EXPECT_EQ(islands[0].object, ObjectIndex{1});
  EXPECT_EQ(islands[1].object, ObjectIndex{0});
  EXPECT_EQ(islands[2].object, ObjectIndex{2});
  EXPECT_EQ(islands[0].id, 1u);
  EXPECT_EQ(islands[1].id, 2u);
  EXPECT_EQ(islands[2].id, 3u);

  // Marking an island as changed makes the next rebuild dissolve it and form its nodes anew.
  // Position 1 holds id 2, which belongs to object 0.
  engine.islands.islands[1].changed = true;
  const auto dissolved = island_rebuild::rebuild_islands(engine.islands, engine.nodes, engine.elements, 0);
  EXPECT_EQ(dissolved, std::vector<IslandId>{2});
  // The reference still names the engine's list, now rebuilt: ids 1 and 3 keep their order and
  // close the gap, and the new island is appended with id 4 instead of taking 2 again.
  ASSERT_EQ(islands.size(), 3u);
  EXPECT_EQ(islands[0].id, 1u);
  EXPECT_EQ(islands[1].id, 3u);
  EXPECT_EQ(islands[2].id, 4u);
  EXPECT_EQ(islands[2].object, ObjectIndex{0});
  EXPECT_FALSE(engine.islands.position(2).has_value());
}

TEST(IslandUpdate, APendingNodeListedTwiceIsOneMember) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  // This entry comes on top of the nodes that adding the object queued. The island must still have
  // 4 nodes, not 5.
  engine.islands.pending.push_back(NodeIndex{2});
  engine.update_islands();
  ASSERT_EQ(engine.islands.islands.size(), 1u);
  EXPECT_EQ(engine.islands.islands[0].nodes.size(), 4u);
}

TEST(IslandUpdate, MixedStatesGiveOneIslandPerStateRegion) {
  Engine engine = engine_with_material();
  TetrahedralMesh mesh;
  // Two tetrahedra share the face 0, 1, 2; node 3 lies on the +x side and node 4 on the −x side.
  // Driving node 4 alone therefore cuts the connected mesh into nodes 0 to 3 and node 4.
  mesh.positions = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
  mesh.tetrahedrons = {{0, 1, 2, 3}, {0, 2, 1, 4}};
  add(engine, mesh);
  engine.nodes.flags[4] |= node::DRIVEN;
  engine.update_islands();
  const auto& islands = engine.islands.islands;
  ASSERT_EQ(islands.size(), 2u);
  EXPECT_EQ(islands[0].state, STATE_AWAKE);
  EXPECT_EQ(islands[0].nodes.size(), 4u);
  // The awake island takes both elements, one of which has the driven corner.
  EXPECT_EQ(islands[0].tetrahedra.size(), 2u);
  EXPECT_TRUE(islands[0].has_driven_node);
  EXPECT_EQ(islands[1].state, STATE_DRIVEN);
  EXPECT_TRUE(islands[1].tetrahedra.empty());
  // The pair holds island ids. The shared element makes the two islands neighbours, and both stay
  // in one piece despite their different states.
  EXPECT_EQ(engine.islands.adjacent_pairs, (std::set<IslandPair>{{1, 2}}));
  EXPECT_EQ(islands[0].piece, islands[1].piece);
}

TEST(IslandUpdate, AwakeIslandsNoteSleepingNeighboursAndNeverSleepCorners) {
  Engine engine = engine_with_material();
  TetrahedralMesh mesh;
  mesh.positions = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
  mesh.tetrahedrons = {{0, 1, 2, 3}, {0, 2, 1, 4}};
  add(engine, mesh);
  // Only node 3 stays awake, so the second island has a single node. Element 0 contains that node,
  // while the corners of element 1 are all asleep.
  for (std::uint32_t n : {0u, 1u, 2u, 4u}) engine.nodes.flags[n] |= node::ASLEEP;
  engine.nodes.flags[3] |= node::NEVER_SLEEP;
  engine.update_islands();
  const auto& islands = engine.islands.islands;
  ASSERT_EQ(islands.size(), 2u);
  EXPECT_EQ(islands[0].state, STATE_ASLEEP);
  EXPECT_EQ(islands[1].state, STATE_AWAKE);
  EXPECT_TRUE(islands[1].touches_sleeping);
  EXPECT_TRUE(islands[1].has_never_sleep);
  // The awake node's element goes to the awake island; the all-asleep one to the asleep island.
  EXPECT_EQ(islands[1].tetrahedra, std::vector<TetrahedronIndex>{TetrahedronIndex{0}});
  EXPECT_EQ(islands[0].tetrahedra, std::vector<TetrahedronIndex>{TetrahedronIndex{1}});
  // The note is one-sided here: the awake island records its sleeping neighbour, the asleep one
  // records nothing about itself.
  EXPECT_FALSE(islands[0].touches_sleeping);
}

TEST(IslandUpdate, DrivenIslandsRecordTheirKinematicMotion) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  for (auto& flags : engine.nodes.flags) flags |= node::DRIVEN;
  // One moving node out of four is enough for the whole island to record the current substep, 7,
  // as its motion step.
  engine.nodes.flags[1] |= node::KINEMATIC_MOTION;
  engine.substep_count = 7;
  engine.update_islands();
  ASSERT_EQ(engine.islands.islands.size(), 1u);
  EXPECT_EQ(engine.islands.islands[0].state, STATE_DRIVEN);
  EXPECT_EQ(engine.islands.islands[0].motion_step, std::optional<std::uint32_t>{7});
  EXPECT_EQ(engine.islands.islands[0].tetrahedra.size(), 1u);  // all corners driven
}

TEST(IslandUpdate, TheIdCounterDoesNotOverflow) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  // With the counter at its largest value, handing out one more id would wrap it to 0 and break
  // the rule that ids are not reused. The update must raise a fault instead.
  engine.islands.next_id = std::numeric_limits<std::uint64_t>::max();
  try {
    engine.update_islands();
    FAIL() << "expected an internal fault";
  } catch (const error::InternalFault& fault) {
    EXPECT_EQ(fault.message(), "the island id counter does not overflow");
  }
}

TEST(Islands, PieceListsIslandsOfOnePieceAndObject) {
  Islands islands;
  for (IslandId id : {1, 2, 3, 4}) {
    Island island;
    island.id = id;
    // Ids 1 to 3 share piece 1, but id 3 belongs to another object. Id 4 is a piece of its own.
    island.piece = id <= 3 ? 1 : 4;
    island.object = ObjectIndex{id == 3 ? 1u : 0u};
    islands.islands.push_back(island);
  }
  // The argument is a position in the list, not an id, and so are the results. Position 2 is id 3,
  // which is left out of the first result because its object differs.
  EXPECT_EQ(islands.piece(1), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(islands.piece(2), (std::vector<std::size_t>{2}));
  EXPECT_EQ(islands.piece(3), (std::vector<std::size_t>{3}));
  islands.advance_marks();
  // The islands were pushed by hand without drawing ids from the counter, so one advance leaves
  // both marks at 1 although ids up to 4 are in the list.
  EXPECT_EQ(islands.older_mark, 1u);
  EXPECT_EQ(islands.newer_mark, 1u);
}

}  // namespace
}  // namespace vossic::island
