/*
 * Checks when an awake island is put to sleep. Each round mimics a solve by storing previous
 * positions and moving nodes, then calls update_sleep, which compares the displacement with a
 * squared threshold and counts calm solves in a row. At the second one it flags the nodes asleep
 * and marks the island changed; the state itself only switches at the next update_islands.
 */
#include <gtest/gtest.h>

#include "../engine/engine_test_meshes.hpp"
#include "core/island/island.hpp"

namespace vossic::island {
namespace {

using engine::Engine;
using engine_test::add;
using engine_test::engine_with_material;

const double kThreshold = 1e-6;  // squared length

// Two single tetrahedra as two awake islands; island 0 rests on a driven corner.
struct TwoIslands {
  // The first object's five connected nodes come first in the list: position 0 is the awake island
  // of nodes 0 to 3 and position 1 the driven node 4. The free tetrahedron is at position 2.
  TwoIslands() : engine(engine_with_material()) {
    TetrahedralMesh mesh;
    mesh.positions = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    mesh.tetrahedrons = {{0, 1, 2, 3}, {0, 2, 1, 4}};
    add(engine, mesh);
    add(engine, engine_test::single_tetrahedron({5, 0, 0}));
    engine.nodes.flags[4] |= node::DRIVEN;
    engine.update_islands();
  }
  // Moves every node of the island at `position` by `distance` along x as a solve would.
  void move(std::size_t position, double distance) {
    // The old position must be saved before the shift, since the difference between the two is the
    // displacement that the sleep test reads.
    for (NodeIndex node : engine.islands.islands[position].nodes) {
      engine.nodes.previous_positions[node.as_size()] = engine.nodes.positions[node.as_size()];
      engine.nodes.positions[node.as_size()].x += distance;
    }
  }
  Engine engine;
};

TEST(UpdateSleep, ARestingIslandFallsAsleepAtItsSecondCalmSolve) {
  TwoIslands scene;
  Islands& islands = scene.engine.islands;
  ASSERT_EQ(islands.islands.size(), 3u);
  ASSERT_TRUE(islands.islands[0].has_driven_node);
  // A shift of 0.0005 squares to 2.5e-7, below the threshold of 1e-6, so this solve counts as
  // calm. One calm solve is not yet enough.
  scene.move(0, 0.0005);
  islands.update_sleep(0, scene.engine.nodes, kThreshold);
  EXPECT_EQ(islands.islands[0].calm_count, 1u);
  EXPECT_FALSE(islands.islands[0].changed);
  scene.move(0, 0.0005);
  // Set by hand to show that the flag is cleared by the time the island falls asleep.
  islands.islands[0].rests_on_passive = true;
  islands.update_sleep(0, scene.engine.nodes, kThreshold);
  EXPECT_EQ(islands.islands[0].calm_count, 2u);
  EXPECT_FALSE(islands.islands[0].rests_on_passive);
  EXPECT_TRUE(islands.islands[0].changed);
  for (std::uint32_t n = 0; n < 4; ++n) EXPECT_TRUE(scene.engine.nodes.has(NodeIndex{n}, node::ASLEEP));
  EXPECT_FALSE(scene.engine.nodes.has(NodeIndex{4}, node::ASLEEP));  // driven nodes never sleep
  EXPECT_FALSE(islands.islands[2].changed);
  // The next update rebuilds it asleep with zero velocities.
  scene.engine.nodes.velocities[0] = {1, 0, 0};
  scene.engine.update_islands();
  // A changed island is dissolved and formed anew, so its old position may now belong to another
  // island. It has to be looked up again through one of its nodes.
  const auto at = islands.node_island(NodeIndex{0});
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(islands.islands[*at].state, STATE_ASLEEP);
  EXPECT_EQ(scene.engine.nodes.velocities[0], Vector3{});
}

TEST(UpdateSleep, WhatKeepsAnIslandAwake) {
  struct Case {
    const char* name;
    std::size_t island;       // position in the island list
    double distance;          // per solve
    bool never_sleep;
    double threshold;
  };
  // The first and last cases do not move at all, so only the missing support or the never-sleep
  // flag can hold the count at 0. In the second, 0.5² is exactly 0.25, and a displacement must be
  // strictly below the threshold to be calm.
  const Case cases[] = {
      {"a free island touching nothing", 2, 0.0, false, kThreshold},
      {"a displacement of exactly the threshold", 0, 0.5, false, 0.25},
      {"a never-sleep corner", 0, 0.0, true, kThreshold},
  };
  for (const Case& c : cases) {
    TwoIslands scene;
    Islands& islands = scene.engine.islands;
    if (c.never_sleep) islands.islands[c.island].has_never_sleep = true;
    // Three rounds are one more than a calm, supported island needs to fall asleep.
    for (int solve = 0; solve < 3; ++solve) {
      scene.move(c.island, c.distance);
      islands.update_sleep(c.island, scene.engine.nodes, c.threshold);
    }
    EXPECT_EQ(islands.islands[c.island].calm_count, 0u) << c.name;
    EXPECT_FALSE(islands.islands[c.island].changed) << c.name;
  }
}

TEST(UpdateSleep, TheThresholdOfASixtiethSubstepIsExclusive) {
  // dt32 of a 1/60 substep and its threshold t = (0.001·dt32)².
  const double dt32 = static_cast<double>(static_cast<float>(1.0 / 60.0));
  const double rest = 0.001 * dt32;
  const double threshold = rest * rest;
  // Pins the threshold to the last bit. Squaring 1/60 without the rounding to float would give a
  // slightly different value.
  ASSERT_EQ(threshold, 2.7777780675225866e-10);
  struct Case {
    const char* name;
    double step;  // displacement of node 0 along x per solve
    bool asleep;  // after two solves
  };
  const Case cases[] = {
      {"squared displacement equal to the threshold", rest, false},
      {"just below", rest * (1.0 - 1e-9), true},
      {"no motion at all", 0.0, true},
      {"along a single axis, far above", 2.0 * rest, false},
  };
  for (const Case& c : cases) {
    TwoIslands scene;
    Islands& islands = scene.engine.islands;
    Nodes& nodes = scene.engine.nodes;
    // Node 0 must start at the origin, or adding the tiny step would round and the equality case
    // would no longer hit the threshold exactly.
    ASSERT_EQ(nodes.positions[0], Vector3{});
    for (int solve = 0; solve < 2; ++solve) {
      // All nodes get a fresh previous position but only node 0 moves, so a single node over the
      // limit is enough to keep the whole island awake.
      for (NodeIndex node : islands.islands[0].nodes) nodes.previous_positions[node.as_size()] = nodes.positions[node.as_size()];
      // From 0 to d and from d to 2d: both differences are exactly d.
      nodes.positions[0].x += c.step;
      islands.update_sleep(0, nodes, threshold);
    }
    EXPECT_EQ(islands.islands[0].changed, c.asleep) << c.name;
    EXPECT_EQ(nodes.has(NodeIndex{0}, node::ASLEEP), c.asleep) << c.name;
    EXPECT_EQ(islands.islands[0].calm_count, c.asleep ? 2u : 0u) << c.name;
  }
}

TEST(UpdateSleep, TheCalmCountSaturates) {
  TwoIslands scene;
  Islands& islands = scene.engine.islands;
  islands.islands[0].calm_count = 255;
  // One more calm solve must leave the count at 255; wrapping to 0 would make a long-resting
  // island look as if it had just moved.
  islands.update_sleep(0, scene.engine.nodes, kThreshold);
  EXPECT_EQ(islands.islands[0].calm_count, 255u);
}

}  // namespace
}  // namespace vossic::island
