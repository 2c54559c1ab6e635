/*
 * Checks how a contact's depth is turned into position corrections on the corners of its two
 * tetrahedra. Applying a projection accumulates volume-weighted corrections and the weights
 * themselves on the nodes, and marks those nodes CORRECTION_PENDING; the positions are not
 * examined here. The tests divide the weights out again to recover the movement of the contact
 * point, then compare it with the share expected when one side, neither side or both sides are
 * held.
 */
#include "core/response/projection.hpp"

#include <gtest/gtest.h>

#include "response_world.hpp"

namespace vossic::response::projection {
namespace {

using response_test::project;
using response_test::World;

// How far the contact point of one side moves when the pending corrections
// are applied (each corner's correction divided by its weight).
Vector3 contact_point_move(const World& world, const collision::Contact& contact, std::uint32_t side) {
  const auto& weights = side == 0 ? contact.barycentric_first : contact.barycentric_second;
  Vector3 move;
  for (std::size_t corner = 0; corner < 4; ++corner) {
    const std::size_t n = world.node(contact.tetrahedrons[side].get(), corner).as_size();
    // A corner without corrections has weight 0; skipping it avoids 0 / 0, which would turn the
    // whole sum into NaN.
    if (world.engine.nodes.correction_weights[n] == 0.0) continue;
    move += world.engine.nodes.corrections[n] / world.engine.nodes.correction_weights[n] * weights[corner];
  }
  return move;
}

// Both assignments of the driven side are tried, since the sign of the push depends on which side
// is free. With the helper's depth of 0.1 the contact point moves by 0.05.
TEST(Projection, AFreeTetrahedronLeavesADrivenOneByHalfTheDepth) {
  for (std::uint32_t driven_side : {0u, 1u}) {
    SCOPED_TRACE(driven_side);
    World world;
    for (std::size_t corner = 0; corner < 4; ++corner) {
      world.engine.nodes.flags[world.node(driven_side, corner).as_size()] |= node::DRIVEN;
    }
    const collision::Contact contact = world.contact(0, 1, {0, 1, 0}, 0.02);
    project(contact, world.engine.nodes, world.engine.elements, nullptr);

    const std::uint32_t free_side = 1 - driven_side;
    const double direction = free_side == 0 ? 1.0 : -1.0;  // the first side moves along +n
    const Vector3 move = contact_point_move(world, contact, free_side);
    EXPECT_NEAR(move.y, direction * 0.5 * contact.depth, 1e-15);
    EXPECT_EQ(move.x, 0.0);
    for (std::size_t corner = 0; corner < 4; ++corner) {
      const std::size_t free_node = world.node(free_side, corner).as_size();
      EXPECT_TRUE(world.engine.nodes.has(NodeIndex{static_cast<std::uint32_t>(free_node)}, node::CORRECTION_PENDING));
      // The weight a node gathers from a contact is the contact's volume.
      EXPECT_EQ(world.engine.nodes.correction_weights[free_node], 0.02);
      const std::size_t fixed = world.node(driven_side, corner).as_size();
      EXPECT_EQ(world.engine.nodes.correction_weights[fixed], 0.0);
      EXPECT_EQ(world.engine.nodes.flags[fixed] & node::CORRECTION_PENDING, 0u);
    }
  }
}

TEST(Projection, TwoFreeTetrahedraShareTheDepth) {
  World world;
  const collision::Contact contact = world.contact(0, 1, {0, 1, 0}, 0.02);
  project(contact, world.engine.nodes, world.engine.elements, nullptr);
  // Corrections are weighted by the contact volume; divide it out.
  const double first = contact_point_move(world, contact, 0).y;
  // The two movements are equal and opposite: 0.3 · 0.25 / (2 · 0.55) · 0.1 ≈ 0.0068 for either
  // side. The values 0.3 and 0.25 are the sums of the squared barycentric weights, 0.01 + 0.04 +
  // 0.09 + 0.16 and 4 · 0.0625.
  const double second = contact_point_move(world, contact, 1).y;
  EXPECT_GT(first, 0.0);
  EXPECT_LT(second, 0.0);
  // Shares: f_A = S_B/2/(S_A+S_B) with S_A = 0.3, S_B = 0.25.
  EXPECT_NEAR(first, 0.3 * (0.25 * 0.5 / 0.55) * contact.depth, 1e-15);
  EXPECT_NEAR(second, -0.25 * (0.3 * 0.5 / 0.55) * contact.depth, 1e-15);
}

TEST(Projection, NothingWhenBothSidesHoldAFixedCorner) {
  World world;
  // One held corner per side is enough to hold that side, whether it is asleep or driven, so the
  // three free corners beside it get no correction either.
  world.engine.nodes.flags[world.node(0, 1).as_size()] |= node::ASLEEP;
  world.engine.nodes.flags[world.node(1, 2).as_size()] |= node::DRIVEN;
  project(world.contact(0, 1), world.engine.nodes, world.engine.elements, nullptr);
  // Here n is a node's flag word, not its index.
  for (std::uint32_t n : world.engine.nodes.flags) EXPECT_EQ(n & node::CORRECTION_PENDING, 0u);
}

TEST(Projection, CorrectionsOfSeveralContactsAddUp) {
  World world(3);
  project(world.contact(0, 1, {0, 1, 0}, 0.02), world.engine.nodes, world.engine.elements, nullptr);
  project(world.contact(0, 2, {1, 0, 0}, 0.01), world.engine.nodes, world.engine.elements, nullptr);
  // Tetrahedron 0 is the first side of both contacts, so its corner is pushed along +y by one and
  // +x by the other. The weights add to 0.02 + 0.01, and neither contact overwrites the other's
  // correction.
  const std::size_t shared = world.node(0, 3).as_size();
  EXPECT_DOUBLE_EQ(world.engine.nodes.correction_weights[shared], 0.03);
  EXPECT_GT(world.engine.nodes.corrections[shared].x, 0.0);
  EXPECT_GT(world.engine.nodes.corrections[shared].y, 0.0);
}

}  // namespace
}  // namespace vossic::response::projection
