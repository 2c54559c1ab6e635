/*
 * Exercises how glue bonds are made and used: overlapping tetrahedron pairs become contacts
 * flagged GLUE, a side's island supplies a mass, and a bond adds a spring and a damper to the
 * linear system. A bond keeps a rest volume, a strength and a ratio; the gluing tests check how
 * these are stored, and the later ones set them by hand and check the resulting terms. The terms
 * go into the matrix and right-hand side that rows_for builds, so it has to run before
 * add_glue_terms.
 */
#include "core/response/glue.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <vector>

#include "response_world.hpp"

namespace vossic::response::glue {
namespace {

using collision::contact::GLUE;
using response_test::key;
using response_test::World;

// Two single tetrahedra overlapping by 0.036 (tetrahedra 0 and 1) and a third
// far away (tetrahedron 2).
World overlapping() {
  World world(3);
  // The objects start at x = 0, 3 and 6, so this leaves tetrahedron 1 offset by (0.2, 0.1, 0.1)
  // from tetrahedron 0. For unit right-angled tetrahedra the overlap is a smaller copy with edge 1
  // − 0.4 = 0.6 and volume 0.6³ / 6 = 0.036.
  for (NodeIndex n : world.engine.elements[1].nodes) world.engine.nodes.positions[n.as_size()] += {-2.8, 0.1, 0.1};
  return world;
}

bool glue(World& world, std::uint32_t a, std::uint32_t b, double s1, double s2) {
  const TetrahedronPair pair = key(a, b);
  return glue_tetrahedrons(world.engine.contacts, std::span(&pair, 1), world.engine.elements, world.engine.nodes,
                           world.engine.substep_count, s1, s2) == 1;
}

TEST(GlueTetrahedrons, APairThatDoesNotOverlapIsNotGlued) {
  World world = overlapping();
  EXPECT_FALSE(glue(world, 0, 2, 4905, 2452.5));
  EXPECT_TRUE(world.engine.contacts.active.empty());
}

TEST(GlueTetrahedrons, ANewBondRestsAtTheCurrentOverlap) {
  World world = overlapping();
  // Given in either order, keyed (smaller, larger).
  ASSERT_TRUE(glue(world, 1, 0, 4905, 2452.5));
  const collision::Contact& bond = world.engine.contacts.active.at(key(0, 1));
  EXPECT_NEAR(bond.volume, 0.036, 1e-14);
  EXPECT_EQ(bond.glue_volume, bond.volume);
  EXPECT_EQ(bond.glue_strength, 4905);
  // The ratio is the second strength over the first, 2452.5 / 4905.
  EXPECT_EQ(bond.glue_ratio, 0.5);  // half a second of damping
  EXPECT_NE(bond.flags & GLUE, 0u);
  EXPECT_EQ(bond.updated, 20);
}

TEST(GlueTetrahedrons, AnExistingContactBecomesABond) {
  World world = overlapping();
  collision::Contact contact = world.contact(0, 1);
  contact.volume = 0.02;
  world.engine.contacts.insert(contact);
  ASSERT_TRUE(glue(world, 0, 1, 10, 30));
  // This reference is read again after the second gluing, so that call has to leave the entry in
  // place.
  const collision::Contact& bond = world.engine.contacts.active.at(key(0, 1));
  EXPECT_EQ(bond.glue_volume, 0.02);  // its volume now, not recomputed
  EXPECT_EQ(bond.glue_ratio, 3.0);
  EXPECT_EQ(bond.flags, collision::contact::STICK | GLUE);

  // Gluing again overwrites the strengths and the rest volume.
  world.engine.contacts.active.at(key(0, 1)).volume = 0.03;
  ASSERT_TRUE(glue(world, 0, 1, 0, 30));
  EXPECT_EQ(bond.glue_volume, 0.03);
  EXPECT_EQ(bond.glue_strength, 0.0);
  // A zero strength stores a ratio of 0 instead of the infinity that 30 / 0 would give.
  EXPECT_EQ(bond.glue_ratio, 0.0);
}

TEST(GlueTetrahedrons, ABatchGluesEachOverlappingPairOnce) {
  World world = overlapping();
  // The first and last entries are the same pair once ordered, and the middle one does not
  // overlap, so three entries count as 1.
  const std::vector<TetrahedronPair> pairs = {key(1, 0), key(0, 2), key(0, 1)};
  EXPECT_EQ(glue_tetrahedrons(world.engine.contacts, pairs, world.engine.elements, world.engine.nodes,
                              world.engine.substep_count, 4905, 2452.5),
            1u);
  ASSERT_EQ(world.engine.contacts.active.size(), 1u);
  EXPECT_EQ(world.engine.contacts.active.at(key(0, 1)).glue_strength, 4905);
}

TEST(IslandMass, OnlyAwakeIslandsCount) {
  World world;
  EXPECT_EQ(island_mass(response_test::tet(0), world.engine.islands), world.island(0).mass);
  world.island(0).state = island::STATE_DRIVEN;
  // An island that is not awake, or a missing one, yields the largest double, so the other side
  // wins any search for the lighter mass.
  EXPECT_EQ(island_mass(response_test::tet(0), world.engine.islands), std::numeric_limits<double>::max());
  world.engine.islands.tetrahedron_islands[1].reset();
  EXPECT_EQ(island_mass(response_test::tet(1), world.engine.islands), std::numeric_limits<double>::max());
}

TEST(AddGlueTerms, SpringAndDamperOfTheLighterIsland) {
  World world;
  world.rows_for({0, 1});
  world.island(1).mass = 0.5;  // the lighter one
  collision::Contact bond = world.contact(0, 1, {0, 1, 0}, 0.04);
  bond.flags = GLUE;
  bond.glue_volume = 0.03;
  bond.glue_strength = 100.0;
  bond.glue_ratio = 0.5;
  const double dt = 0.01;
  add_glue_terms(bond, world.context(2.0, dt), world.scratch);

  // With these numbers q = 50, k = 0.51 · 0.01 · 50 = 0.255 and d = 0.01 · 0.5 = 0.005. The system
  // mass of 2 does not enter. The checks are exact, so the grouping of the factors matters for
  // rounding.
  const double q = 0.5 * 100.0;
  const double k = ((0.5 + dt) * dt) * q;
  const double d = (0.04 - 0.03) * (q * dt);
  const double w = bond.barycentric_first[3];
  EXPECT_EQ(world.block(world.row(0, 3), world.row(0, 3)), Matrix3::identity() * k * (w * w));
  // The overlap grew: the first tetrahedron is pushed along +n, the second along −n.
  EXPECT_EQ(world.scratch.right_hand_side[world.row(0, 3)], (Vector3{0, d, 0} * w));
  EXPECT_EQ(world.scratch.right_hand_side[world.row(1, 0)], (Vector3{0, d, 0} * -0.25));
}

TEST(AddGlueTerms, ABondWithoutStrengthOrAtRestVolume) {
  for (double strength : {0.0, 100.0}) {
    SCOPED_TRACE(strength);
    World world;
    world.rows_for({0, 1});
    collision::Contact bond = world.contact(0, 1, {0, 1, 0}, 0.04);
    bond.flags = GLUE;
    // Zero strength is tried away from the rest volume and must add nothing at all. Strength 100
    // is tried at rest: the push vanishes with the volume difference, but the matrix blocks do not
    // depend on it and remain.
    bond.glue_volume = strength == 0.0 ? 0.01 : 0.04;
    bond.glue_strength = strength;
    add_glue_terms(bond, world.context(), world.scratch);
    for (const Vector3& v : world.scratch.right_hand_side) EXPECT_EQ(v, (Vector3{}));
    const bool blocks_added = world.block(0, 0) != Matrix3::zero();
    EXPECT_EQ(blocks_added, strength != 0.0);
  }
}

}  // namespace
}  // namespace vossic::response::glue
