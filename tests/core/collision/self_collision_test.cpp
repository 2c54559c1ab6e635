#include "core/collision/self_collision.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "colliders_test_scene.hpp"

namespace vossic::collision::self_collision {
namespace {

using colliders_test::CollisionScene;
using engine_test::box;

// A strip of six cubes (six tetrahedra each) whose last cube is folded back
// through the first one.
TetrahedralMesh folded_strip() {
  TetrahedralMesh strip = box(6, 1, 1);
  for (Vector3& p : strip.positions) {
    if (p.x > 4.5) p = p + Vector3{-4.8, 0.3, 0.2};
  }
  return strip;
}

Collider collider_of(const TetrahedralMesh& mesh, CollisionScene& scene) {
  scene.add(mesh);
  return Collider::build(scene.engine.islands.islands.back(), true, true, 0, 0, scene.engine.nodes,
                         scene.engine.elements);
}

bool in_cube(TetrahedronIndex t, std::uint32_t cube) { return t.get() / 6 == cube; }

TEST(SelfCollision, FoldedObjectFindsItsOwnOverlappingTetrahedra) {
  CollisionScene scene;
  const std::vector<TetrahedronPair> pairs = self_collision_pairs(collider_of(folded_strip(), scene));
  ASSERT_FALSE(pairs.empty());
  EXPECT_TRUE(std::ranges::is_sorted(pairs));
  EXPECT_EQ(std::ranges::adjacent_find(pairs), pairs.end());
  // The last cube is folded back into the first; the cube before it is
  // stretched back along the strip. Every crossing involves one of the two.
  EXPECT_TRUE(std::ranges::any_of(pairs, [](const TetrahedronPair& p) { return in_cube(p[0], 0) && in_cube(p[1], 5); }));
  for (const TetrahedronPair& p : pairs) EXPECT_GE(p[1].get() / 6, 4u);
}

TEST(SelfCollision, StraightObjectHasNoSelfPairs) {
  // Neighbouring triangles share vertices and touch there; they are never tested.
  for (const TetrahedralMesh& mesh : {box(6, 1, 1), box(1, 1, 1), engine_test::single_tetrahedron()}) {
    CollisionScene scene;
    EXPECT_TRUE(self_collision_pairs(collider_of(mesh, scene)).empty());
  }
}

TEST(SelfCollision, FlatColliderIsDecidedByTheOtherAxes) {
  // Every vertex at z = 0: an infinite scale on z puts all triangles in the
  // same cells there; coplanar triangles never count as crossing.
  TetrahedralMesh flat = box(2, 2, 1);
  for (Vector3& p : flat.positions) p.z = 0.0;
  CollisionScene scene;
  EXPECT_TRUE(self_collision_pairs(collider_of(flat, scene)).empty());
}

TEST(SelfCollision, DetectionPassRunsDueSelfTests) {
  CollisionScene scene;
  const ObjectIndex folded = scene.add(folded_strip());
  const ObjectIndex off = scene.add(folded_strip());
  scene.engine.objects[off.as_size()].flags &= ~object::SELF_COLLISION;
  for (NodeIndex n : scene.engine.objects[off.as_size()].nodes) scene.engine.nodes.positions[n.as_size()].y += 10;
  const IslandId id = scene.island_of(folded).id;

  const colliders::CollisionReport report = scene.detect();
  EXPECT_EQ(report.self_tested_islands, std::vector<IslandId>{id});
  const std::vector<TetrahedronPair> own = self_collision_pairs(*scene.engine.colliders.find(id));
  EXPECT_EQ(report.pairs, own);
}

// A long bar folded in half through itself: thousands of surface triangles,
// so the workers sweep its self test in parts, many of them crowded where the
// halves cross.
TEST(SelfCollision, TheWorkersFindTheSamePairsAsOneThread) {
  TetrahedralMesh bar = box(60, 5, 5);
  for (Vector3& p : bar.positions) {
    if (p.x > 30.0) p = Vector3{60.3 - p.x, p.y + 1.4, p.z + 0.7};
  }
  CollisionScene alone;
  CollisionScene spread;
  alone.add(bar);
  spread.add(bar);

  const colliders::CollisionReport expected = alone.detect(1);
  const colliders::CollisionReport report = spread.detect(4);
  ASSERT_FALSE(expected.pairs.empty());
  EXPECT_EQ(report.pairs, expected.pairs);
  const Collider* collider = spread.engine.colliders.find(spread.island_of(ObjectIndex(0)).id);
  ASSERT_NE(collider, nullptr);
  EXPECT_GE(collider->triangles.size(), 2048u);  // large enough to be swept in parts
  EXPECT_EQ(report.pairs, self_collision_pairs(*collider));
}

}  // namespace
}  // namespace vossic::collision::self_collision
