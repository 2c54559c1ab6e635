/*
 * Checks the two steps that bring contacts into the linear system: extra_blocks lists the matrix
 * blocks that contacts need beyond the mesh's own coupling, and add_contact_terms fills stiffness
 * and right-hand side. Both work on held_contacts, which pairs a list of keys with a local contact
 * map. The second step also writes coefficients and stick fields back into the contacts of that
 * map, and there the tests read them.
 */
#include "core/response/contact_blocks.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "response_world.hpp"

namespace vossic::response::contact_blocks {
namespace {

using collision::contact::GLUE;
using response_test::key;
using response_test::World;

TEST(ExtraBlocks, EveryUncoupledPairOfSolvedNodesBothWays) {
  World world(3);
  world.rows_for({0, 1});  // tetrahedron 2 gets no rows
  const std::vector<TetrahedronPair> keys{key(0, 1), key(0, 2), key(1, 2)};
  collision::ContactMap local;
  local.insert(world.contact(0, 1));
  local.insert(world.contact(1, 2));  // no rows on one side: no blocks
  // key (0, 2) is not in the local map: skipped.

  const std::vector<Block> blocks = extra_blocks(held_contacts(keys, local), world.rows(), world.engine.elements);
  ASSERT_EQ(blocks.size(), 32u);  // 16 cross pairs, both ways
  EXPECT_TRUE(std::is_sorted(blocks.begin(), blocks.end()));
  // Tetrahedron 0 has rows 0 to 3 and tetrahedron 1 rows 4 to 7. Sorted by row and then column,
  // the list therefore runs from (0, 4) to (7, 3).
  EXPECT_EQ(blocks.front(), (Block{0, 4}));
  EXPECT_EQ(blocks.back(), (Block{7, 3}));
}

TEST(ExtraBlocks, NeighboursAreAlreadyCoupled) {
  // One object of two tetrahedra sharing a face: their nodes are neighbours.
  engine::Engine engine = engine_test::engine_with_material();
  TetrahedralMesh mesh;
  mesh.positions = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
  // The second tetrahedron lists the shared face as 0, 2, 1 because its fourth node lies on the
  // other side; this gives both the same orientation.
  mesh.tetrahedrons = {{0, 1, 2, 3}, {0, 2, 1, 4}};
  engine_test::add(engine, mesh);
  std::vector<NodeIndex> system_nodes;
  for (std::uint32_t n = 0; n < 5; ++n) {
    // Row and node number are the same here, so the expected blocks can be read as node pairs.
    engine.nodes.system_rows[n] = n;
    system_nodes.push_back(NodeIndex{n});
  }
  collision::ContactMap local;
  local.insert(collision::Contact::create(TetrahedronIndex{0}, TetrahedronIndex{1}));
  const std::vector<TetrahedronPair> keys{{TetrahedronIndex{0}, TetrahedronIndex{1}}};
  // Nodes 3 and 4 share no tetrahedron.
  EXPECT_EQ(extra_blocks(held_contacts(keys, local), {engine.nodes, system_nodes}, engine.elements),
            (std::vector<Block>{{3, 4}, {4, 3}}));
}

// A world of three tetrahedra, all with rows, plus the contacts to add. Contacts are copied into
// the map, so results must be read from there and not from the object passed to add.
struct Terms {
  World world{3};
  collision::ContactMap local;
  std::vector<TetrahedronPair> keys;

  Terms() { world.rows_for({0, 1, 2}); }

  void add(const collision::Contact& contact) {
    local.insert(contact);
    keys.push_back(contact.tetrahedrons);
  }

  // Returns the stored contact that was added first, so at least one add must come before. The
  // reference lives only as long as this object.
  const collision::Contact& run(double mass = 2.0, double dt = 0.01) {
    add_contact_terms(held_contacts(keys, local), world.context(mass, dt), world.scratch);
    return local.active.at(keys.front());
  }
};

TEST(AddContactTerms, NoVolumeNoTerms) {
  Terms terms;
  collision::Contact bond = terms.world.contact(0, 1);
  bond.flags = GLUE;
  // A bond counts with its glue volume, so zero here must cancel both the strength of 100 and the
  // contact volume of 0.5.
  bond.glue_volume = 0.0;
  bond.glue_strength = 100.0;
  bond.volume = 0.5;  // grew, yet nothing is added
  terms.add(bond);
  const std::vector<Matrix3> before = terms.world.scratch.matrix.blocks;
  terms.run();
  EXPECT_EQ(terms.world.scratch.matrix.blocks, before);
  for (const Vector3& v : terms.world.scratch.right_hand_side) EXPECT_EQ(v, (Vector3{}));
}

TEST(AddContactTerms, NormalStiffnessFollowsTheVolumeShare) {
  Terms terms;
  terms.add(terms.world.contact(0, 1, {0, 1, 0}, 0.01));
  terms.add(terms.world.contact(1, 2, {0, 1, 0}, 0.03));
  const double dt = 0.01, mass = 2.0;
  const collision::Contact& first = terms.run(mass, dt);
  // The volumes sum to 0.01 + 0.03 = 0.04, which gives c1 = 0.1962 · 100 / 0.04 = 490.5. The
  // contacts get about 4.905 and 14.715, together 19.62 however the volume is split. The
  // comparisons are exact, so regrouping this product can break them by rounding.
  const double c1 = dt * mass * 9.81 * 100 * (1.0 / 0.04);
  EXPECT_EQ(first.normal_coefficient, 0.01 * c1);
  EXPECT_EQ(terms.local.active.at(key(1, 2)).normal_coefficient, 0.03 * c1);
  // The block of a corner with itself: (w·w)·k_n·n nᵀ (no tangent yet).
  const double w = first.barycentric_first[0];
  // The normal is +y, so n nᵀ has its single nonzero entry at (1, 1).
  EXPECT_EQ(terms.world.block(terms.world.row(0, 0), terms.world.row(0, 0)).at(1, 1),
            (w * w) * (0.01 * c1));
}

TEST(AddContactTerms, TangentialStiffnessBySpeedAndGravity) {
  struct Case {
    double speed;
    Vector3 normal;
    Vector3 gravity;
    double factor;  // expected k_t / (dt·μ·c2)
  };
  const double slope = std::sqrt(0.5);
  // The factors fit 1/speed held between 1 and 30: 0.5 gives 2, 0.02 would give 50 and is cut to
  // 30, and 2.0 would give 0.5 and is raised to 1. Gravity then scales by the share of it along
  // the normal: 0 for the wall and about 0.707 for the slope, so 2 becomes about 1.414.
  const Case cases[] = {
      {0.0, {0, 1, 0}, {0, -9.81, 0}, 30.0},
      {0.5, {0, 1, 0}, {0, -9.81, 0}, 2.0},
      {2.0, {0, 1, 0}, {0, -9.81, 0}, 1.0},
      {0.02, {0, 1, 0}, {0, -9.81, 0}, 30.0},
      {0.5, {1, 0, 0}, {0, -9.81, 0}, 0.0},  // a wall holds nothing up
      {0.5, {1, 0, 0}, {0, 0, 0}, 2.0},      // without gravity no such factor
      {0.5, {slope, slope, 0}, {0, -9.81, 0}, 2.0 * std::abs(Vector3{slope, slope, 0}.dot({0, -9.81, 0})) / 9.81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Terms terms;
    terms.world.engine.gravity = c.gravity;
    collision::Contact contact = terms.world.contact(0, 1, c.normal);
    contact.tangential_speed = c.speed;
    terms.add(contact);
    const double dt = 0.01, mass = 2.0, mu = terms.world.engine.materials[0].friction;
    const double c2 = mass * 9.81 / 1.0;
    EXPECT_DOUBLE_EQ(terms.run(mass, dt).tangential_coefficient, dt * mu * c2 * c.factor);
  }
}

TEST(AddContactTerms, FrictionUsesTheSmallerCoefficient) {
  Terms terms;
  MaterialParameters slippery;
  slippery.friction = 0.1;
  terms.world.engine.materials.push_back(engine_test::material(slippery));
  // Only one side becomes slippery; tetrahedron 0 keeps material 0, so the expected 0.1 has to be
  // picked from the pair.
  terms.world.engine.elements[1].material = MaterialIndex{1};
  terms.add(terms.world.contact(0, 1));
  const collision::Contact& contact = terms.run(2.0, 0.01);
  EXPECT_DOUBLE_EQ(contact.tangential_coefficient, 0.01 * 0.1 * (2.0 * 9.81) * 30.0);
}

// With a driven corner on one side and a sleeping one on the other, both stick fields are cleared.
// A fast contact, at speed 1.5, keeps its stick force and loses only the scale.
TEST(AddContactTerms, StickFieldsOfPassiveAndFastContacts) {
  {
    Terms terms;
    terms.world.engine.nodes.flags[terms.world.node(0, 0).as_size()] |= node::DRIVEN;
    terms.world.engine.nodes.flags[terms.world.node(1, 0).as_size()] |= node::ASLEEP;
    collision::Contact contact = terms.world.contact(0, 1);
    contact.stick_force = {1, 0, 0};
    contact.stick_scale = 1.0;
    terms.add(contact);
    const collision::Contact& after = terms.run();
    EXPECT_EQ(after.stick_force, (Vector3{}));
    EXPECT_EQ(after.stick_scale, 0.0);
  }
  {
    Terms terms;
    collision::Contact contact = terms.world.contact(0, 1);
    contact.tangential_speed = 1.5;
    contact.tangent = {1, 0, 0};
    contact.stick_force = {1, 0, 0};
    contact.stick_scale = 1.0;
    terms.add(contact);
    const collision::Contact& after = terms.run();
    EXPECT_EQ(after.stick_force, (Vector3{1, 0, 0}));
    EXPECT_EQ(after.stick_scale, 0.0);
  }
}

TEST(AddContactTerms, ADrivenCornerMovesItsVelocityToTheRightHandSide) {
  Terms terms;
  // Tetrahedron 1 gets no unknowns, so the known velocity of its driven corner can act only
  // through the right-hand side.
  terms.world.rows_for({0});
  const NodeIndex driven = terms.world.node(1, 2);
  terms.world.engine.nodes.flags[driven.as_size()] |= node::DRIVEN;
  terms.world.engine.nodes.velocities[driven.as_size()] = {0, 1, 0};
  terms.add(terms.world.contact(0, 1));
  terms.run();
  // The driven corner moves up: it drags the first tetrahedron's corners up.
  EXPECT_GT(terms.world.scratch.right_hand_side[terms.world.row(0, 3)].y, 0.0);
}

}  // namespace
}  // namespace vossic::response::contact_blocks
