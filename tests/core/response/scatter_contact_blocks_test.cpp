#include "core/response/scatter_contact_blocks.hpp"

#include <gtest/gtest.h>

#include "response_world.hpp"

namespace vossic::response {
namespace {

using response_test::World;

const Matrix3 kBlock = Matrix3::from_rows({2, 0, 1}, {0, 3, 0}, {1, 0, 4});

TEST(ScatterContactBlocks, WeightedBlocksBetweenEveryPairOfSolvedCorners) {
  World world;
  world.rows_for({0, 1});
  const collision::Contact contact = world.contact(0, 1);
  scatter_contact_blocks(contact, world.rows(), world.engine.elements, kBlock, Vector3{1, 2, 3},
                         world.scratch.matrix, world.scratch.right_hand_side);
  const double first = contact.barycentric_first[2];    // +w of the first tetrahedron
  const double second = -contact.barycentric_second[1];  // −w of the second
  EXPECT_EQ(world.block(world.row(0, 2), world.row(1, 1)), kBlock * (second * first));
  EXPECT_EQ(world.block(world.row(1, 1), world.row(0, 2)), kBlock * (first * second));
  EXPECT_EQ(world.block(world.row(0, 2), world.row(0, 2)), kBlock * (first * first));
  EXPECT_EQ(world.scratch.right_hand_side[world.row(0, 2)], (Vector3{1, 2, 3} * first));
  EXPECT_EQ(world.scratch.right_hand_side[world.row(1, 1)], (Vector3{1, 2, 3} * second));
}

// A corner this system does not solve gives its known velocity to the
// right-hand side: a driven one, and one that another system solves, whose
// row there would name a row of this system.
TEST(ScatterContactBlocks, AKnownCornerGivesItsVelocity) {
  enum class Known { driven, other_system };
  for (const Known known : {Known::driven, Known::other_system}) {
    SCOPED_TRACE(known == Known::driven ? "driven" : "other system");
    World world;
    world.rows_for({0});  // the second tetrahedron is not solved here
    const NodeIndex corner = world.node(1, 3);
    if (known == Known::driven) {
      world.engine.nodes.flags[corner.as_size()] |= node::DRIVEN;
    } else {
      world.engine.nodes.system_rows[corner.as_size()] = 2;
    }
    world.engine.nodes.velocities[corner.as_size()] = {0, -1, 0};
    const NodeIndex unsolved = world.node(1, 0);  // neither a row nor passive: ignored
    world.engine.nodes.velocities[unsolved.as_size()] = {5, 5, 5};
    const collision::Contact contact = world.contact(0, 1);
    const std::vector<Matrix3> before = world.scratch.matrix.blocks;

    scatter_contact_blocks(contact, world.rows(), world.engine.elements, kBlock, std::nullopt, world.scratch.matrix,
                           world.scratch.right_hand_side);

    for (std::size_t a = 0; a < 4; ++a) {
      const double c = contact.barycentric_first[a];
      const double known_weight = -contact.barycentric_second[3];
      EXPECT_EQ(world.scratch.right_hand_side[world.row(0, a)],
                (Vector3{} - (kBlock * (known_weight * c)) * Vector3{0, -1, 0}));
      for (std::size_t other = 0; other < 4; ++other) {
        const std::uint32_t at = *world.scratch.matrix.block_position(world.row(0, a), world.row(0, other));
        EXPECT_EQ(world.scratch.matrix.blocks[at], before[at] + kBlock * (contact.barycentric_first[other] * c));
      }
    }
  }
}

TEST(ScatterContactBlocks, AMissingColumnAddsNothing) {
  World world;
  world.rows_for({0, 1});
  // Rebuild the matrix with diagonal blocks only.
  world.scratch.matrix.clear();
  for (int r = 0; r < 8; ++r) world.scratch.matrix.push_row({});
  scatter_contact_blocks(world.contact(0, 1), world.rows(), world.engine.elements, kBlock, std::nullopt,
                         world.scratch.matrix, world.scratch.right_hand_side);
  EXPECT_EQ(world.scratch.matrix.blocks.size(), 8u);
  EXPECT_EQ(world.block(0, 0), kBlock * (0.1 * 0.1));
}

}  // namespace
}  // namespace vossic::response
