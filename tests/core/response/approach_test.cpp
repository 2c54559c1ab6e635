/*
 * Checks how Approaches takes away the velocity with which corrected nodes move into what they
 * touch. Each test sets velocities and flags, projects one or more contacts so that corrections
 * and approaches are recorded, and then calls remove once on the nodes. Only motion against the
 * correction may go; sliding and separating motion must survive.
 */
#include "core/response/approach.hpp"

#include <gtest/gtest.h>

#include "core/response/projection.hpp"
#include "response_world.hpp"

namespace vossic::response::approach {
namespace {

using response_test::World;

// Barycentric weights sum to 1 only up to rounding.
void expect_near(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-15);
  EXPECT_NEAR(actual.y, expected.y, 1e-15);
  EXPECT_NEAR(actual.z, expected.z, 1e-15);
}

// Tetrahedron 0 rests on tetrahedron 1 (normal +y from 1 into 0); both
// tetrahedra move with the given velocities before tetrahedron 0 is pushed out.
struct Resting {
  // The order matters: projection records the approach from the velocities and flags set here, and
  // remove then works on what was recorded.
  Resting(Vector3 upper, Vector3 lower, bool lower_driven) {
    for (std::size_t corner = 0; corner < 4; ++corner) {
      world.engine.nodes.velocities[world.node(0, corner).as_size()] = upper;
      world.engine.nodes.velocities[world.node(1, corner).as_size()] = lower;
      if (lower_driven) world.engine.nodes.flags[world.node(1, corner).as_size()] |= node::DRIVEN;
    }
    response_test::project(world.contact(0, 1, {0, 1, 0}, 0.02), world.engine.nodes, world.engine.elements, &approaches);
    approaches.remove(world.engine.nodes);
  }

  Vector3 velocity(std::uint32_t tetrahedron, std::size_t corner) const {
    return world.engine.nodes.velocities[world.node(tetrahedron, corner).as_size()];
  }

  World world;
  Approaches approaches;
};

TEST(Approaches, ACorrectedNodeStopsApproachingWhatItRestsOn) {
  struct Case {
    const char* name;
    Vector3 upper;
    Vector3 lower;
    Vector3 upper_after;
  };
  // What counts is the upper velocity relative to the lower along +y. In the last case −3 − (−1) =
  // −2 is an approach, so 2 is given back and the upper body ends at −1, the speed of its support.
  // The sideways 0.5 is never touched.
  const Case cases[] = {
      {"sinking onto a still support", {0.5, -2, 0}, {0, 0, 0}, {0.5, 0, 0}},
      {"lifting off keeps its speed", {0.5, 2, 0}, {0, 0, 0}, {0.5, 2, 0}},
      {"riding a support moving down", {0, -1, 0}, {0, -1, 0}, {0, -1, 0}},
      {"faster than a support moving down", {0, -3, 0}, {0, -1, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Resting resting(c.upper, c.lower, true);
    for (std::size_t corner = 0; corner < 4; ++corner) {
      expect_near(resting.velocity(0, corner), c.upper_after);
      EXPECT_EQ(resting.velocity(1, corner), c.lower);  // a driven support keeps its motion
    }
  }
}

TEST(Approaches, TwoFreeBodiesMeetAtTheirCommonVelocity) {
  struct Case {
    const char* name;
    Vector3 upper;
    Vector3 lower;
    Vector3 upper_after;
    Vector3 lower_after;
  };
  // Neither side is driven, so each takes half of the approach. In the second case the upper body
  // closes at −3 − (−1) = −2: it gains 1, the lower one loses 1, and both end at −2 while x stays
  // 1.
  const Case cases[] = {
      {"closing head on", {0, -1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}},
      {"falling onto a slower body", {1, -3, 0}, {0, -1, 0}, {1, -2, 0}, {0, -2, 0}},
      {"parting", {0, 1, 0}, {0, -1, 0}, {0, 1, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Resting resting(c.upper, c.lower, false);
    for (std::size_t corner = 0; corner < 4; ++corner) {
      expect_near(resting.velocity(0, corner), c.upper_after);
      expect_near(resting.velocity(1, corner), c.lower_after);
    }
  }
}

TEST(Approaches, NodesWithoutAPendingCorrectionKeepTheirVelocity) {
  World world;
  Approaches approaches;
  const NodeIndex node = world.node(0, 0);
  world.engine.nodes.velocities[node.as_size()] = {0, -1, 0};
  response_test::project(world.contact(0, 1), world.engine.nodes, world.engine.elements, &approaches);
  // The approach has been recorded by now, so only the missing flag can keep remove from changing
  // this node.
  world.engine.nodes.flags[node.as_size()] &= ~node::CORRECTION_PENDING;  // as after a solve applied it
  approaches.remove(world.engine.nodes);
  EXPECT_EQ(world.engine.nodes.velocities[node.as_size()], (Vector3{0, -1, 0}));
}

TEST(Approaches, SeveralContactsOnANodeAreMeasuredAgainstTheirMeanAlongTheMeanCorrection) {
  // Node 3 of tetrahedron 0 touches tetrahedron 1 below (+y) and tetrahedron
  // 2 beside it (+x), both held still, with equal volumes: its correction is
  // along (+x, +y), and only the motion against that direction goes.
  World world(3);
  Approaches approaches;
  // Driven supports keep their zero velocity, so the shared node has to give up the whole approach
  // itself.
  for (std::uint32_t held : {1u, 2u}) {
    for (std::size_t corner = 0; corner < 4; ++corner) {
      world.engine.nodes.flags[world.node(held, corner).as_size()] |= node::DRIVEN;
    }
  }
  const std::size_t shared = world.node(0, 3).as_size();
  // Moves against both normals at once; z is perpendicular to both and must come through
  // unchanged.
  world.engine.nodes.velocities[shared] = {-1, -1, 0.5};
  collision::Contact below = world.contact(0, 1, {0, 1, 0}, 0.01);
  collision::Contact beside = world.contact(0, 2, {1, 0, 0}, 0.01);
  response_test::project(below, world.engine.nodes, world.engine.elements, &approaches);
  response_test::project(beside, world.engine.nodes, world.engine.elements, &approaches);
  // Called once, after both projections, since the mean over the two contacts exists only then.
  approaches.remove(world.engine.nodes);
  const Vector3 correction = world.engine.nodes.corrections[shared];
  // Equal volumes make the correction point along the diagonal (1, 1, 0), which the next check
  // relies on.
  ASSERT_NEAR(correction.x, correction.y, 1e-15);
  const Vector3 after = world.engine.nodes.velocities[shared];
  // Before removal the product was −x − y of the correction, thus negative. Zero means that the
  // motion along the diagonal is gone, neither left over nor reversed.
  EXPECT_NEAR(after.dot(correction), 0.0, 1e-12);
  EXPECT_EQ(after.z, 0.5);
}

}  // namespace
}  // namespace vossic::response::approach
