// The detection pass as the scene's substeps run it.

#include <gtest/gtest.h>

#include <vector>

#include "core/collision/colliders.hpp"
#include "core/scene/scene.hpp"
#include "core/scene/scene_fixture.hpp"

namespace vossic::collision::colliders {
namespace {

using scene::testing::add;
using scene::testing::bar_of_cubes;
using scene::testing::one_tetrahedron;

TEST(CollidersInSubsteps, OverlappingObjectsBecomeCandidatePairs) {
  scene::Scene scene = scene::testing::scene_with_default_material();
  const ObjectIndex bar = add(scene, bar_of_cubes(2));
  const ObjectIndex tetrahedron = add(scene, one_tetrahedron({0.5, 0.4, 0.3}));
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  ASSERT_TRUE(scene.step(0.01, 1, nullptr).has_value());

  const engine::Engine& engine = scene.engine;
  // Detection keeps one collider per island, so the counts agree after the last step.
  EXPECT_EQ(engine.colliders.all().size(), engine.islands.islands.size());
  const std::vector<TetrahedronPair>& pairs = engine.collision_report.pairs;
  ASSERT_FALSE(pairs.empty());
  const TetrahedronIndex single = engine.objects[tetrahedron.as_size()].tetrahedra.front();
  // The bar was added first, so its tetrahedra hold the indices from 0 to size − 1 and the single
  // one comes after them. With the smaller index first in a pair, the bar's member is p[0] and the
  // single one p[1]; a pair within the bar would fail the first check.
  for (const TetrahedronPair& p : pairs) {
    EXPECT_TRUE(p[1] == single) << p[0].get() << " " << p[1].get();
    EXPECT_LT(p[0].get(), engine.objects[bar.as_size()].tetrahedra.size());
  }
}

TEST(CollidersInSubsteps, ObjectsOutsideTheWorldArePinned) {
  scene::Scene scene = scene::testing::scene_with_default_material();
  const ObjectIndex inside = add(scene, one_tetrahedron());
  const ObjectIndex outside = add(scene, one_tetrahedron({1500, 0, 0}));
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  ASSERT_TRUE(scene.step(0.01, 1, nullptr).has_value());
  const engine::Engine& engine = scene.engine;
  // The mark is kept per node, so each node of the outside object must carry it, and no node of
  // the inside object, which went through the same steps.
  for (NodeIndex n : engine.objects[outside.as_size()].nodes) EXPECT_TRUE(engine.nodes.has(n, node::DRIVEN));
  for (NodeIndex n : engine.objects[inside.as_size()].nodes) EXPECT_FALSE(engine.nodes.has(n, node::DRIVEN));

  // Pinned, it no longer falls.
  std::vector<Vector3> before;
  ASSERT_TRUE(scene.node_positions(outside, before).has_value());
  ASSERT_TRUE(scene.step(0.05, 4, nullptr).has_value());
  std::vector<Vector3> after;
  ASSERT_TRUE(scene.node_positions(outside, after).has_value());
  // Compared without tolerance: a pinned node must keep its exact coordinates.
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace vossic::collision::colliders
