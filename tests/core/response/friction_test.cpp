/*
 * Checks the stick friction of a contact in the order it is worked out: stick_mass combines the
 * masses of the two tetrahedra, update_stick_friction turns mass and sliding speed into a limited
 * force with a scale, and add_stick_force puts the scaled force on the right-hand side. The
 * contact carries the force, increment and scale from one step to the next, so several tests call
 * the update repeatedly on the same contact.
 */
#include "core/response/friction.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "response_world.hpp"

namespace vossic::response::friction {
namespace {

using collision::contact::STICK_KEPT;
using response_test::World;

// A contact sliding slowly along x while pressed along y.
collision::Contact sliding(double speed) {
  collision::Contact c;
  c.normal = {0, 1, 0};
  c.tangent = {1, 0, 0};
  c.tangential_speed = speed;
  c.normal_speed = -0.5;
  c.normal_coefficient = 40.0;
  c.barycentric_first = {0.1, 0.2, 0.3, 0.4};
  c.barycentric_second = {0.25, 0.25, 0.25, 0.25};
  return c;
}

TEST(StickMass, CombinesTheSolvedTetrahedra) {
  World world;
  const collision::Contact contact = world.contact(0, 1);
  const double m = world.engine.elements[0].mass;
  ASSERT_EQ(m, world.engine.elements[1].mass);
  // Two equal masses combine to m * m / (m + m) = m / 2.
  EXPECT_DOUBLE_EQ(*stick_mass(contact, world.engine.nodes, world.engine.elements), m / 2);

  // One sleeping corner takes its whole tetrahedron out, leaving the mass of the other. The flag
  // stays set, so the driven corner below removes the second one too and no mass is left.
  world.engine.nodes.flags[world.node(1, 2).as_size()] |= node::ASLEEP;
  EXPECT_EQ(*stick_mass(contact, world.engine.nodes, world.engine.elements), m);

  world.engine.nodes.flags[world.node(0, 0).as_size()] |= node::DRIVEN;
  EXPECT_FALSE(stick_mass(contact, world.engine.nodes, world.engine.elements).has_value());
}

TEST(UpdateStickFriction, AccumulatesWhileKeptAndScalesToTheLimit) {
  // The limit is 0.5 * 40 * 0.5 = 10 and the gain about 0.168, so 0.3 + gain stays far below it
  // and the scale is 1.
  const double m = 2.0, mu = 0.5, c2 = 10.0, dt = 0.01, u = 0.2;
  collision::Contact c = sliding(u);
  c.stick_force = {0.3, 0, 0};
  c.flags = STICK_KEPT;
  update_stick_friction(c, m, mu, c2, dt);
  // Limit: min(100·μ·c2, μ·|k_n·normal_speed·n|) = min(500, 10).
  const double gain = 41.8925 * m * dt * u;
  EXPECT_EQ(c.stick_force, (Vector3{0.3 + gain, 0, 0}));
  EXPECT_EQ(c.stick_increment, 0.7647195 * m * dt * u);
  EXPECT_EQ(c.stick_scale, 1.0);

  // Without STICK_KEPT it starts over.
  c.flags = 0;
  update_stick_friction(c, m, mu, c2, dt);
  EXPECT_EQ(c.stick_force, (Vector3{gain, 0, 0}));

  // A large accumulated force is cut to the limit, the scale keeps the sum there.
  c.flags = STICK_KEPT;
  c.stick_force = {50, 0, 0};
  // 50 plus the gain is cut to 10. The increment of about 0.0031 comes on top, and a scale of
  // about 0.9997 brings the sum back to 10.
  update_stick_friction(c, m, mu, c2, dt);
  EXPECT_DOUBLE_EQ(c.stick_force.x, 10.0);
  EXPECT_DOUBLE_EQ(c.stick_scale, 10.0 / (10.0 + c.stick_increment));
}

TEST(UpdateStickFriction, FastSlidingAndMissingMass) {
  collision::Contact fast = sliding(2.0);
  fast.stick_force = {1, 2, 3};
  fast.stick_scale = 0.7;
  // A speed of 2.0 is too fast to stick, while the 0.5 used below is not. Here just the scale
  // drops to zero; a missing mass clears the force as well.
  update_stick_friction(fast, 1.0, 0.5, 10.0, 0.01);
  EXPECT_EQ(fast.stick_scale, 0.0);
  EXPECT_EQ(fast.stick_force, (Vector3{1, 2, 3}));  // kept for later

  collision::Contact held = sliding(0.5);
  held.stick_force = {1, 2, 3};
  held.stick_scale = 0.7;
  update_stick_friction(held, std::nullopt, 0.5, 10.0, 0.01);
  EXPECT_EQ(held.stick_scale, 0.0);
  EXPECT_EQ(held.stick_force, (Vector3{}));
}

TEST(UpdateStickFriction, ANotANumberNormalTermFallsBackOnTheCap) {
  collision::Contact c = sliding(0.5);
  // Comparisons with NaN are false, so the operand a minimum keeps can depend on their order; the
  // cap has to win here.
  c.normal_coefficient = std::nan("");
  c.flags = STICK_KEPT;
  c.stick_force = {1000, 0, 0};
  update_stick_friction(c, 1.0, 0.5, 10.0, 0.01);
  EXPECT_DOUBLE_EQ(c.stick_force.x, 100 * 0.5 * 10.0);
}

TEST(AddStickForce, OpposesTheSlidingAtTheSolvedCorners) {
  World world;
  world.rows_for({0, 1});
  collision::Contact c = world.contact(0, 1);
  c.tangent = {1, 0, 0};
  c.stick_force = {2, 0, 0};
  c.stick_increment = 1.0;
  c.stick_scale = 0.5;
  add_stick_force(c, world.rows(), world.engine.elements, world.scratch.right_hand_side);
  // The force is (2 + 1.0) * 0.5 = 1.5, shared out by corner weight: against the tangent on the
  // first tetrahedron, along it on the second.
  EXPECT_EQ(world.scratch.right_hand_side[world.row(0, 3)], (Vector3{-0.4 * 1.5, 0, 0}));
  EXPECT_EQ(world.scratch.right_hand_side[world.row(1, 0)], (Vector3{0.25 * 1.5, 0, 0}));

  c.stick_scale = 0.0;
  // Clears the sums of the first call, with four rows for each of the two tetrahedra.
  world.scratch.right_hand_side.assign(8, Vector3{});
  add_stick_force(c, world.rows(), world.engine.elements, world.scratch.right_hand_side);
  for (const Vector3& v : world.scratch.right_hand_side) EXPECT_EQ(v, (Vector3{}));
}

}  // namespace
}  // namespace vossic::response::friction
