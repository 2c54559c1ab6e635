/*
 * Checks that building and updating contact terms gives bit-identical results on a worker pool and
 * on one thread. Two equal ManyContacts fixtures go through the same calls, one with the pool and
 * one without, and the matrix blocks, the right-hand side and the contacts are compared after the
 * steps that may change them. The calls write into the world's scratch and into the contacts, so
 * each side needs its own fixture. The second test covers buffers carried over from a larger
 * system to a smaller one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "../parallel/counted_threads.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/response/contact_blocks.hpp"
#include "core/response/support.hpp"
#include "response_world.hpp"

namespace vossic::response {
namespace {

using response_test::World;

constexpr std::uint32_t kTetrahedra = 25;

// A system with enough contacts to be spread over the workers: every pair of
// 25 single tetrahedra (300 contacts, so every row gets terms from many
// contacts), the last tetrahedron without rows and one driven corner, mixed
// normals, volumes, speeds, stick and glue contacts and carried loads.
struct ManyContacts {
  ManyContacts() : world(kTetrahedra) {
    // Rows exist for tetrahedra 0 to 23, so the 24 pairs (a, 24) join a tetrahedron that has rows
    // with one that has none.
    world.rows_for({0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                    13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23});
    const NodeIndex driven = world.node(3, 2);
    world.engine.nodes.flags[driven.as_size()] |= node::DRIVEN;
    world.engine.nodes.velocities[driven.as_size()] = {0.5, -1, 0.25};
    world.engine.gravity = {0, -9.81, 0.5};
    std::uint32_t k = 0;
    for (std::uint32_t a = 0; a < kTetrahedra; ++a) {
      for (std::uint32_t b = a + 1; b < kTetrahedra; ++b, ++k) {
        const double s = std::sin(0.7 * k + 0.3);
        const double c = std::cos(1.3 * k);
        const Vector3 normal = Vector3{s, 1.0, c} / Vector3{s, 1.0, c}.length();
        // Perpendicular to the normal by construction, since s * c + 1 * 0 + c * -s = 0.
        const Vector3 tangent = Vector3{c, 0, -s} / Vector3{c, 0, -s}.length();
        collision::Contact contact = world.contact(a, b, normal, 0.001 * (1 + k % 13));
        contact.barycentric_first = {0.1 + 0.01 * (k % 5), 0.2, 0.3, 0.4 - 0.01 * (k % 5)};
        contact.tangent = tangent;
        contact.tangential_speed = 0.05 * (k % 7);
        contact.normal_speed = -0.3 * (k % 4);
        if (k % 3 == 0) contact.support_impulse = 0.01 * (k % 11);
        // Must come before the glue block, which replaces these flags: k = 29 fits both conditions
        // (29 % 4 = 1 and 29 % 9 = 2) and ends up as glue.
        if (k % 4 == 1) contact.flags = 0;  // letting go of its load: no friction
        if (k % 9 == 2) {
          // No glue contact gets the load set above, because k % 9 == 2 implies k % 3 == 2.
          contact.flags = collision::contact::GLUE;
          contact.glue_strength = 50.0 + k;
          contact.glue_ratio = 0.1;
          contact.glue_volume = 0.0005;
        }
        local.insert(contact);
        keys.push_back(contact.tetrahedrons);
      }
    }
  }

  // The pointers lead to the contacts in local, which is why the tests compare local.active after
  // calls that may write through them.
  std::vector<collision::Contact*> held() { return contact_blocks::held_contacts(keys, local); }

  World world;
  collision::ContactMap local;
  std::vector<TetrahedronPair> keys;
};

TEST(ContactTermsInParts, TheWorkersGiveTheSameSystemAsOneThread) {
  ManyContacts alone;
  ManyContacts spread;
  // The fixture has 25 * 24 / 2 = 300 contacts; shrinking it to 23 tetrahedra would leave 253 and
  // fail here.
  ASSERT_GE(alone.keys.size(), 256u);
  const parallel::testing::CountedThreads threads(8);
  parallel::WorkerPool pool(4, threads);

  EXPECT_EQ(contact_blocks::extra_blocks(spread.held(), spread.world.rows(), spread.world.engine.elements, &pool),
            contact_blocks::extra_blocks(alone.held(), alone.world.rows(), alone.world.engine.elements));
  // The blocks of many contacts are those of each contact alone, once each, ascending.
  std::vector<contact_blocks::Block> each;
  for (collision::Contact* contact : alone.held()) {
    const std::vector<contact_blocks::Block> own = contact_blocks::extra_blocks(
        std::span<collision::Contact* const>(&contact, 1), alone.world.rows(), alone.world.engine.elements);
    each.insert(each.end(), own.begin(), own.end());
  }
  // std::unique removes equal neighbours only, so blocks shared by several contacts have to be
  // sorted next to each other first.
  std::ranges::sort(each);
  each.erase(std::unique(each.begin(), each.end()), each.end());
  ASSERT_FALSE(each.empty());
  EXPECT_EQ(contact_blocks::extra_blocks(alone.held(), alone.world.rows(), alone.world.engine.elements), each);

  contact_blocks::add_contact_terms(alone.held(), alone.world.context(), alone.world.scratch);
  contact_blocks::add_contact_terms(spread.held(), spread.world.context(), spread.world.scratch, &pool);
  EXPECT_EQ(spread.world.scratch.matrix.blocks, alone.world.scratch.matrix.blocks);
  EXPECT_EQ(spread.world.scratch.right_hand_side, alone.world.scratch.right_hand_side);
  EXPECT_EQ(spread.local.active, alone.local.active);

  // Takes its size from the right-hand side to have one velocity per row, with values that differ
  // from row to row so that rows can be told apart.
  std::vector<Vector3> velocities(alone.world.scratch.right_hand_side.size());
  for (std::size_t row = 0; row < velocities.size(); ++row) velocities[row] = {0.01 * row, -0.02, 0.003 * row};
  // Continues with the contacts as add_contact_terms left them. Both sides were just found equal,
  // so a difference after this comes from the support update.
  support::update_supports(alone.held(), alone.world.context(), velocities);
  support::update_supports(spread.held(), spread.world.context(), velocities, &pool);
  EXPECT_EQ(spread.local.active, alone.local.active);
}

// Buffers kept from a larger system serve a smaller one as fresh ones would.
TEST(ContactTermsInParts, KeptBuffersServeTheNextSystemAsFreshOnes) {
  const parallel::testing::CountedThreads threads(8);
  parallel::WorkerPool pool(4, threads);
  contact_terms_in_parts::Buffers buffers;
  // Serves to fill the buffers with 300 entries; its system is not compared with anything.
  ManyContacts first;
  contact_blocks::add_contact_terms(first.held(), first.world.context(), first.world.scratch, &pool, &buffers);
  ASSERT_EQ(buffers.terms.size(), first.keys.size());

  ManyContacts alone;
  ManyContacts kept;
  // Leaves 30 of the earlier 300 entries without a contact, so leftovers that were still added
  // would show up in the comparison.
  constexpr std::size_t kFewer = 270;  // still enough to be spread
  const std::vector<collision::Contact*> alone_held = alone.held();
  const std::vector<collision::Contact*> kept_held = kept.held();
  contact_blocks::add_contact_terms(std::span(alone_held).first(kFewer), alone.world.context(), alone.world.scratch);
  contact_blocks::add_contact_terms(std::span(kept_held).first(kFewer), kept.world.context(), kept.world.scratch,
                                    &pool, &buffers);
  EXPECT_EQ(buffers.terms.size(), kFewer);
  EXPECT_EQ(kept.world.scratch.matrix.blocks, alone.world.scratch.matrix.blocks);
  EXPECT_EQ(kept.world.scratch.right_hand_side, alone.world.scratch.right_hand_side);
  EXPECT_EQ(kept.local.active, alone.local.active);
}

}  // namespace
}  // namespace vossic::response
