#include <gtest/gtest.h>

#include <vector>

#include "../engine/engine_test_meshes.hpp"
#include "core/collision/contact.hpp"
#include "core/island/island.hpp"
#include "core/island/wake.hpp"

namespace vossic::island {
namespace {

using engine::Engine;
using engine_test::add;
using engine_test::box;
using engine_test::engine_with_material;
using engine_test::single_tetrahedron;

// Sets `flag` on every node of an object.
void flag_object(Engine& engine, ObjectIndex object, std::uint32_t flag) {
  for (NodeIndex node : engine.objects[object.as_size()].nodes) engine.nodes.flags[node.as_size()] |= flag;
}

std::vector<std::uint32_t> asleep_nodes(const Engine& engine) {
  std::vector<std::uint32_t> asleep;
  for (std::uint32_t n = 0; n < engine.nodes.size(); ++n) {
    if (engine.nodes.has(NodeIndex{n}, node::ASLEEP)) asleep.push_back(n);
  }
  return asleep;
}

void glue(Engine& engine, std::uint32_t a, std::uint32_t b) {
  engine.contacts.insert(collision::Contact::create(TetrahedronIndex{a}, TetrahedronIndex{b}, true));
}

std::size_t changed_islands(const Engine& engine) {
  std::size_t count = 0;
  for (const Island& island : engine.islands.islands) count += island.changed ? 1 : 0;
  return count;
}

TEST(FillRadius, ACornerAtExactlyTheRadiusStaysAsleep) {
  struct Case {
    double distance;                       // of node 0 at the origin from the point, along −x
    std::vector<std::uint32_t> still_asleep;
  };
  // The default material's wake radius is 1.2; the other corners lie farther away.
  const Case cases[] = {
      {1.2, {0, 1, 2, 3}},
      {1.19, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Engine engine = engine_with_material();
    const ObjectIndex object = add(engine, single_tetrahedron());
    flag_object(engine, object, node::ASLEEP);
    engine.update_islands();
    ASSERT_EQ(engine.islands.islands.size(), 1u);

    wake::Visited visited(engine.elements.size());
    const wake::Glue glue = engine.glue();
    engine.islands.fill_radius(TetrahedronIndex{0}, {-c.distance, 0, 0}, engine.nodes, engine.elements,
                               engine.materials, glue, visited);
    EXPECT_EQ(asleep_nodes(engine), c.still_asleep) << c.distance;
    EXPECT_EQ(engine.islands.islands[0].changed, c.still_asleep.size() < 4) << c.distance;
    EXPECT_FALSE(visited.is_seen(TetrahedronIndex{0})) << "the start element is not marked seen";
  }
}

TEST(FillRadius, FloodsOverFaceNeighboursOnlyFromElementsWithACornerInRange) {
  // A row of 6 unit cubes along x; the point sits at the left end.
  Engine engine = engine_with_material();
  const ObjectIndex object = add(engine, box(6, 1, 1));
  flag_object(engine, object, node::ASLEEP);
  engine.update_islands();

  wake::Visited visited(engine.elements.size());
  const wake::Glue glue = engine.glue();
  engine.islands.fill_radius(TetrahedronIndex{0}, {-0.5, 0, 0}, engine.nodes, engine.elements, engine.materials, glue,
                             visited);
  // Every corner strictly within 1.2 of (−0.5, 0, 0) woke: only those with x = 0.
  for (std::uint32_t n = 0; n < engine.nodes.size(); ++n) {
    const Vector3 d = engine.nodes.positions[n] - Vector3{-0.5, 0, 0};
    EXPECT_EQ(engine.nodes.has(NodeIndex{n}, node::ASLEEP), !(1.44 > d.length_squared())) << n;
  }
  // The flood stopped near the start: cubes from the third on were never reached.
  for (std::uint32_t t = 12; t < 36; ++t) EXPECT_FALSE(visited.is_seen(TetrahedronIndex{t})) << t;
}

// Three single tetrahedra glued in a chain A–B–C, every one asleep; C's
// corner (0, 0, −1.1) lies within the radius of A's first node but C is only
// reachable across B.
struct GluedChain {
  explicit GluedChain(bool b_driven) : engine(engine_with_material()) {
    add(engine, single_tetrahedron());
    add(engine, single_tetrahedron({1.05, 0, 0}));
    add(engine, single_tetrahedron({0, 0, -2.1}));
    for (std::uint32_t object = 0; object < 3; ++object) {
      const bool driven = b_driven && object == 1;
      flag_object(engine, ObjectIndex{object}, driven ? node::DRIVEN : node::ASLEEP);
    }
    glue(engine, 0, 1);
    glue(engine, 1, 2);
    engine.update_islands();
  }
  Engine engine;
};

TEST(WakeNode, AGluedObjectWakesByRadiusAcrossGlueButNeverThroughADrivenIsland) {
  struct Case {
    bool b_driven;
    std::vector<std::uint32_t> still_asleep;
  };
  const Case cases[] = {
      // A wakes entirely (its corners are within 1), B only at (1.05, 0, 0), C at (0, 0, −1.1).
      {false, {5, 6, 7, 8, 10, 11}},
      // B's driven island stops the flood: C stays asleep.
      {true, {8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    GluedChain chain(c.b_driven);
    chain.engine.wake_node(NodeIndex{0});
    EXPECT_EQ(asleep_nodes(chain.engine), c.still_asleep) << c.b_driven;
    const auto c_island = chain.engine.islands.node_island(NodeIndex{8});
    ASSERT_TRUE(c_island.has_value());
    EXPECT_EQ(chain.engine.islands.islands[*c_island].changed, !c.b_driven);
    const auto b_island = chain.engine.islands.node_island(NodeIndex{4});
    ASSERT_TRUE(b_island.has_value());
    EXPECT_EQ(chain.engine.islands.islands[*b_island].changed, !c.b_driven) << "a driven island is never flooded";
  }
}

TEST(WakeNode, AnUngluedObjectWakesItsWholePieceAGluedOneOnlyNearby) {
  // A sleeping box of 5 × 5 × 5 cubes (216 nodes) is cut into several asleep
  // islands tied into one piece.
  for (const bool glued : {false, true}) {
    Engine engine = engine_with_material();
    const ObjectIndex object = add(engine, box(5, 5, 5));
    add(engine, single_tetrahedron({-3, 0, 0}));
    flag_object(engine, object, node::ASLEEP);
    if (glued) glue(engine, 0, 750);
    engine.update_islands();
    ASSERT_GT(engine.islands.islands.size(), 2u);

    engine.wake_node(NodeIndex{0});
    if (!glued) {
      EXPECT_TRUE(asleep_nodes(engine).empty());
      for (const Island& island : engine.islands.islands) {
        EXPECT_EQ(island.changed, island.object == object) << island.id;
      }
    } else {
      // Nodes at a distance of 1 or more from the origin stay asleep.
      for (std::uint32_t n = 0; n < 216; ++n) {
        const bool near = engine.nodes.positions[n].length_squared() < 1.44;
        EXPECT_EQ(engine.nodes.has(NodeIndex{n}, node::ASLEEP), !near) << n;
      }
    }
  }
}

// A grip aims every node of its object in one series of wakes: a piece woken
// whole is not woken again, but every other piece the series reaches is.
TEST(WakeNode, ASeriesWakesEveryPieceItReaches) {
  Engine engine = engine_with_material();
  const ObjectIndex first = add(engine, box(2, 2, 2));
  const ObjectIndex second = add(engine, box(2, 2, 2, 1.0, {10, 0, 0}));
  flag_object(engine, first, node::ASLEEP);
  flag_object(engine, second, node::ASLEEP);
  engine.update_islands();

  Engine::WakeSeries series = engine.wake_series();
  const std::vector<NodeIndex>& first_nodes = engine.objects[first.as_size()].nodes;
  engine.wake_node(first_nodes.front(), series);
  engine.wake_node(first_nodes.back(), series);
  engine.wake_node(engine.objects[second.as_size()].nodes.back(), series);

  EXPECT_TRUE(asleep_nodes(engine).empty());
  EXPECT_EQ(changed_islands(engine), engine.islands.islands.size());
}

TEST(WakeTouched, WakesAroundImpactsWithAnActiveContactOnNonDrivenIslands) {
  struct Case {
    const char* name;
    bool contact;        // the impact pair has an active contact
    bool first_driven;   // the first object is driven
    std::size_t asleep;  // nodes still asleep afterwards
  };
  const Case cases[] = {
      {"both pieces wake", true, false, 0},
      {"no active contact: nothing wakes", false, false, 8},
      {"a driven island is skipped", true, true, 0},
  };
  for (const Case& c : cases) {
    Engine engine = engine_with_material();
    add(engine, single_tetrahedron());
    add(engine, single_tetrahedron({0.5, 0, 0}));
    flag_object(engine, ObjectIndex{0}, c.first_driven ? node::DRIVEN : node::ASLEEP);
    flag_object(engine, ObjectIndex{1}, node::ASLEEP);
    const TetrahedronPair pair{TetrahedronIndex{0}, TetrahedronIndex{1}};
    if (c.contact) engine.contacts.insert(collision::Contact::create(pair[0], pair[1]));
    engine.update_islands();

    engine.wake_touched(std::span(&pair, 1));
    EXPECT_EQ(asleep_nodes(engine).size(), c.asleep) << c.name;
    const auto first = engine.islands.node_island(NodeIndex{0});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(engine.islands.islands[*first].changed, c.contact && !c.first_driven) << c.name;
  }
}

// A driven slab (object 0) under a sleeping box (object 1) resting on it.
struct Stack {
  Stack() : engine(engine_with_material()) {
    add(engine, box(2, 1, 2, 1.0, {0, -1, 0}));
    add(engine, box(2, 1, 2));
    flag_object(engine, ObjectIndex{0}, node::DRIVEN);
    flag_object(engine, ObjectIndex{1}, node::ASLEEP);
    engine.update_islands();
    slab = *engine.islands.node_island(engine.objects[0].nodes[0]);
    top = *engine.islands.node_island(engine.objects[1].nodes[0]);
    engine.islands.resting_pairs.insert({engine.islands.islands[slab].id, engine.islands.islands[top].id});
  }
  Engine engine;
  std::size_t slab = 0;
  std::size_t top = 0;
};

TEST(WakeUnsupportedClusters, ASleepingIslandWakesWhenItsClusterLostItsSupport) {
  struct Case {
    const char* name;
    bool keep_support;   // the resting pair to the driven slab stays
    int mark_advances;   // advance_marks calls before the test
    bool wakes;
  };
  const Case cases[] = {
      {"supported by a driven island", true, 2, false},
      {"support removed", false, 2, true},
      {"support removed but the island is of the newest generation", false, 1, false},
  };
  for (const Case& c : cases) {
    Stack stack;
    Islands& islands = stack.engine.islands;
    if (!c.keep_support) islands.resting_pairs.clear();
    for (int i = 0; i < c.mark_advances; ++i) islands.advance_marks();
    islands.wake_unsupported_clusters(stack.engine.nodes);
    EXPECT_EQ(islands.islands[stack.top].changed, c.wakes) << c.name;
    EXPECT_EQ(asleep_nodes(stack.engine).empty(), c.wakes) << c.name;
    EXPECT_FALSE(islands.islands[stack.slab].changed) << c.name;
  }
}

TEST(WakeUnsupportedClusters, ADrivenCornerSupportsEveryAdjacentSleepingIsland) {
  // A sleeping box cut into several islands; with one corner driven, the
  // islands owning its elements carry the support to the whole cluster.
  for (const bool driven_corner : {true, false}) {
    Engine engine = engine_with_material();
    const ObjectIndex object = add(engine, box(5, 5, 5));
    flag_object(engine, object, node::ASLEEP);
    if (driven_corner) engine.nodes.flags[0] = node::DRIVEN;
    engine.update_islands();
    ASSERT_GT(engine.islands.islands.size(), 2u);
    engine.islands.advance_marks();
    engine.islands.advance_marks();
    engine.islands.wake_unsupported_clusters(engine.nodes);
    EXPECT_EQ(changed_islands(engine), driven_corner ? 0u : engine.islands.islands.size()) << driven_corner;
  }
}

TEST(Glue, LinksBothWaysInKeyOrderAndNamesTheGluedObjects) {
  Engine engine = engine_with_material();
  add(engine, single_tetrahedron());
  add(engine, single_tetrahedron({2, 0, 0}));
  add(engine, single_tetrahedron({4, 0, 0}));
  add(engine, single_tetrahedron({6, 0, 0}));
  glue(engine, 1, 2);
  glue(engine, 0, 2);
  engine.contacts.insert(collision::Contact::create(TetrahedronIndex{2}, TetrahedronIndex{3}));
  // A parked glue contact counts too, after the active ones.
  glue(engine, 0, 3);
  ASSERT_TRUE(engine.contacts.park({TetrahedronIndex{0}, TetrahedronIndex{3}}, 1, 2));

  const wake::Glue glue = engine.glue();
  const std::vector<TetrahedronIndex> of_two{TetrahedronIndex{0}, TetrahedronIndex{1}};
  EXPECT_EQ(glue.linked(TetrahedronIndex{2}), of_two);
  const std::vector<TetrahedronIndex> of_zero{TetrahedronIndex{2}, TetrahedronIndex{3}};
  EXPECT_EQ(glue.linked(TetrahedronIndex{0}), of_zero);
  EXPECT_EQ(glue.objects, (std::set<ObjectIndex>{ObjectIndex{0}, ObjectIndex{1}, ObjectIndex{2}, ObjectIndex{3}}));
  EXPECT_TRUE(glue.linked(TetrahedronIndex{9}).empty());
}

}  // namespace
}  // namespace vossic::island
