#include "core/collision/continuous_collision.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "colliders_test_scene.hpp"

namespace vossic::collision::continuous_collision {
namespace {

using colliders::CollisionReport;
using colliders::IslandStop;
using colliders_test::CollisionScene;
using colliders_test::pairs_join;
using engine_test::box;

constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();

TEST(ContinuousCollision, RatioConversionTruncatesInRangeAndIsLowestOutside) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    std::int32_t expected;
  } cases[] = {
      {3.7, 3},
      {-3.7, -3},
      {2147483647.9, 2147483647},
      {2147483648.0, lowest},
      {-2147483648.9, lowest},
      {-2147483649.0, lowest},
      {inf, lowest},
      {-inf, lowest},
      {std::nan(""), lowest},
  };
  for (const auto& c : cases) EXPECT_EQ(to_int32_or_lowest(c.value), c.expected) << c.value;
}

// The stop time of a fast mover stopped at sub-step `s` of `count` equal
// sub-steps of `dt`: the time summed sub-step by sub-step, in single precision.
double stop_time(double dt, int count, int s) {
  const double h = dt / count;
  double t = 0.0;
  for (int k = 0; k < s; ++k) t += h;
  return static_cast<float>(t);
}

// A unit cube at 1000 units/s along x, sixth-diagonal ratio 6 · 1000 · 0.01 /
// √3 = 34.6: 35 sub-steps of dt/35, each moving it 0.286.
TEST(ContinuousCollision, FastMoverStopsAtItsFirstHit) {
  CollisionScene scene;
  const ObjectIndex fast = scene.add(box(1, 1, 1), {1000, 0, 0});
  // Reached at sub-step 11 (the front face at x = 4.14), missed at 10 (3.86).
  const ObjectIndex wall = scene.add(box(1, 1, 1, 1.0, {4.1, 0.5, 0.5}));
  const std::vector<Vector3> before = scene.engine.nodes.positions;
  const IslandId id = scene.island_of(fast).id;

  const CollisionReport report = scene.detect();
  EXPECT_EQ(report.fast_moving_islands, std::vector<IslandId>{id});
  const Vector3 displacement{1000 * stop_time(0.01, 35, 11), 0, 0};
  EXPECT_EQ(report.stops, (std::vector<IslandStop>{{id, displacement}}));
  for (NodeIndex n : scene.engine.objects[fast.as_size()].nodes) {
    EXPECT_EQ(scene.engine.nodes.positions[n.as_size()], before[n.as_size()] + displacement);
  }
  for (NodeIndex n : scene.engine.objects[wall.as_size()].nodes) {
    EXPECT_EQ(scene.engine.nodes.positions[n.as_size()], before[n.as_size()]);
  }
  // The pair is tested where the mover stopped, and it is due now.
  ASSERT_FALSE(report.pairs.empty());
  EXPECT_TRUE(pairs_join(report.pairs, scene.tetrahedra_of(fast), scene.tetrahedra_of(wall)));
  const Collider* moved = scene.engine.colliders.find(id);
  EXPECT_EQ(moved->bounds.minimum.x, displacement.x);
  EXPECT_EQ(moved->due_step, static_cast<std::int32_t>(scene.engine.substep_count));
}

TEST(ContinuousCollision, TwoFastMoversThatMeetStopTogether) {
  CollisionScene scene;
  const ObjectIndex a = scene.add(box(1, 1, 1), {1000, 0, 0});
  const ObjectIndex b = scene.add(box(1, 1, 1, 1.0, {8.1, 0.5, 0.5}), {-1000, 0, 0});
  // The gap of 7.1 closes at 2000 units/s: crossed at sub-step 13 of 35.
  const double tau = stop_time(0.01, 35, 13);
  const CollisionReport report = scene.detect();
  EXPECT_EQ(report.stops, (std::vector<IslandStop>{{scene.island_of(a).id, {1000 * tau, 0, 0}},
                                                   {scene.island_of(b).id, {-1000 * tau, 0, 0}}}));
  EXPECT_TRUE(pairs_join(report.pairs, scene.tetrahedra_of(a), scene.tetrahedra_of(b)));
  EXPECT_FALSE(report.pairs.empty());
}

TEST(ContinuousCollision, AlreadyTouchingStopsAtTheStartWithoutMoving) {
  CollisionScene scene;
  const ObjectIndex fast = scene.add(box(1, 1, 1), {1000, 0, 0});
  const ObjectIndex other = scene.add(box(1, 1, 1, 1.0, {0.5, 0.5, 0.5}));
  const std::vector<Vector3> before = scene.engine.nodes.positions;
  const CollisionReport report = scene.detect();
  EXPECT_EQ(report.stops, (std::vector<IslandStop>{{scene.island_of(fast).id, {}}}));
  EXPECT_EQ(scene.engine.nodes.positions, before);
  EXPECT_FALSE(report.pairs.empty());
  EXPECT_TRUE(pairs_join(report.pairs, scene.tetrahedra_of(fast), scene.tetrahedra_of(other)));
}

// A slower fast mover moves only at every p-th sub-step: with ratios 8.3 and
// 2 there are 9 sub-steps and the slower one moves at 0, 4 and 8. Moving at
// every sub-step it would hit at sub-step 7.
TEST(ContinuousCollision, SlowerFastMoversMoveAtTheirPeriod) {
  CollisionScene scene;
  const double sixth_diagonal_per_dt = std::sqrt(3.0) / (6 * 0.01);
  scene.add(box(1, 1, 1, 1.0, {0, 50, 0}), {8.3 * sixth_diagonal_per_dt, 0, 0});
  const double speed = 2 * sixth_diagonal_per_dt;
  const ObjectIndex slow = scene.add(box(1, 1, 1), {speed, 0, 0});
  scene.add(box(1, 1, 1, 1.0, {1.4, 0.5, 0.5}));
  const CollisionReport report = scene.detect();
  EXPECT_EQ(report.fast_moving_islands.size(), 2u);
  // The mean velocity of the nodes, as the collider holds it.
  const IslandId id = scene.island_of(slow).id;
  const double mean_speed = scene.engine.colliders.find(id)->velocity.x;
  EXPECT_NEAR(mean_speed, speed, 1e-12);
  EXPECT_EQ(report.stops, (std::vector<IslandStop>{{id, {mean_speed * stop_time(0.01, 9, 8), 0, 0}}}));
}

TEST(ContinuousCollision, SweptBoxLeavingTheWorldMarksTheIsland) {
  CollisionScene scene;
  scene.add(box(1, 1, 1, 1.0, {990, 0, 0}), {1000, 0, 0});  // inside now, beyond 1000 within the substep
  scene.add(box(1, 1, 1));
  scene.detect();
  EXPECT_TRUE(scene.engine.islands.islands[0].left_world);
  EXPECT_FALSE(scene.engine.islands.islands[1].left_world);
}

// A ratio of 2^31 or more makes the sub-step count the lowest 32-bit value:
// the sweep is skipped, so a tiny, very fast island is neither stopped nor
// marked; its pairs come from its current box alone.
TEST(ContinuousCollision, EnormousRatioSkipsTheSweep) {
  CollisionScene scene;
  const ObjectIndex tiny = scene.add(box(1, 1, 1, 1e-9, {0.2, 0.2, 0.2}), {1e5, 0, 0});
  scene.add(box(1, 1, 1, 1.0, {3, 0, 0}));
  const CollisionReport report = scene.detect();
  EXPECT_EQ(report.fast_moving_islands, std::vector<IslandId>{scene.island_of(tiny).id});
  EXPECT_TRUE(report.stops.empty());
  EXPECT_TRUE(report.pairs.empty());
  EXPECT_FALSE(scene.engine.islands.islands[0].left_world);
}

// The sweep itself, on hand-made colliders without surfaces.
struct SweepScene {
  Collider colliders[2];
  island::Island islands[2];

  colliders::Pass pass() const {
    colliders::Pass p;
    p.input.dt = 0.01;
    for (int i = 0; i < 2; ++i) {
      p.colliders.push_back(&colliders[i]);
      p.islands.push_back(&islands[i]);
    }
    return p;
  }
  std::vector<sweep_and_prune::QuantizedAxisAlignedBoundingBox> boxes() const {
    return {colliders::world_quantiser.quantize(colliders[0].bounds),
            colliders::world_quantiser.quantize(colliders[1].bounds)};
  }
};

TEST(ContinuousCollision, ZeroExtentFastMoverGetsPairsFromItsCurrentBox) {
  SweepScene scene;
  for (int i = 0; i < 2; ++i) {
    scene.colliders[i].moving = true;
    scene.islands[i].piece = i + 1;
  }
  scene.colliders[0].bounds = {{0, 0, 0}, {0, 0, 0}};
  scene.colliders[0].velocity = {1e6, 0, 0};  // would leave the world within the substep
  scene.colliders[1].bounds = {{-1, -1, -1}, {1, 1, 1}};
  const colliders::Pass pass = scene.pass();
  ASSERT_EQ(pass.fast_movers(), std::vector<std::uint32_t>{0});
  const ContinuousSweep sweep = ContinuousCollision(pass).sweep(scene.boxes(), pass.fast_movers());
  EXPECT_TRUE(sweep.stops.empty());
  EXPECT_TRUE(sweep.left_world.empty());
  EXPECT_EQ(sweep.pairs, (std::vector<ColliderPair>{{0, 1}}));
}

TEST(ContinuousCollision, PairsOfTwoFastMoversComeOnceAndNeedAdmission) {
  SweepScene scene;
  for (int i = 0; i < 2; ++i) {
    scene.colliders[i].moving = true;
    scene.colliders[i].bounds = {{0, 0, 0}, {1, 1, 1}};
    scene.islands[i].piece = i + 1;
  }
  scene.colliders[0].velocity = {0, 0, 1000};
  scene.colliders[1].velocity = {0, 0, 2000};
  const colliders::Pass pass = scene.pass();
  ASSERT_EQ(pass.fast_movers().size(), 2u);
  EXPECT_EQ(ContinuousCollision(pass).sweep(scene.boxes(), pass.fast_movers()).pairs,
            (std::vector<ColliderPair>{{0, 1}}));
  scene.islands[1].piece = 1;
  EXPECT_TRUE(ContinuousCollision(scene.pass()).sweep(scene.boxes(), pass.fast_movers()).pairs.empty());
}

}  // namespace
}  // namespace vossic::collision::continuous_collision
