#include "core/response/support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/response/contact_blocks.hpp"
#include "core/response/friction.hpp"
#include "response_world.hpp"

namespace vossic::response::support {
namespace {

using collision::contact::GLUE;
using collision::contact::STICK;
using response_test::key;
using response_test::World;

// One contact between tetrahedra 0 and 1 (normal +y, from 1 into 0), both
// solved, in a system of mass 2 and a substep of 0.01: the carried impulse
// is bounded by dt·M·|g| = 0.1962.
struct Support {
  World world;
  collision::ContactMap local;
  std::vector<TetrahedronPair> keys{key(0, 1)};
  static constexpr double limit = 0.01 * 2.0 * 9.81;

  Support() { world.rows_for({0, 1}); }

  std::vector<collision::Contact*> held() { return contact_blocks::held_contacts(keys, local); }

  collision::Contact& add(double carried, double stiffness = 40.0) {
    collision::Contact contact = world.contact(0, 1);
    contact.support_impulse = carried;
    contact.normal_coefficient = stiffness;
    local.insert(contact);
    return local.active.at(key(0, 1));
  }

  // Solves to: the first tetrahedron moving at `speed` along +y, the second still.
  double update(double speed) {
    std::vector<Vector3> velocities(8, Vector3{});
    for (std::size_t corner = 0; corner < 4; ++corner) velocities[world.row(0, corner)] = {0, speed, 0};
    update_supports(held(), world.context(2.0, 0.01), velocities);
    return local.active.at(key(0, 1)).support_impulse;
  }
};

TEST(UpdateSupports, CarriesAShareOfTheDamperImpulse) {
  // The damper delivered −k_n·speed; 0.3 of it is added to what the contact
  // carries, until the contact stops approaching.
  struct Case {
    const char* name;
    double carried;
    double speed;  // solved normal speed, < 0 approaching
    double expected;
  };
  const Case cases[] = {
      {"at rest keeps its load", 0.1, 0.0, 0.1},
      {"sinking in gains load", 0.1, -0.005, 0.1 + 0.3 * 40.0 * 0.005},
      {"separating sheds load", 0.1, 0.005, 0.1 - 0.3 * 40.0 * 0.005},
      {"never pulls", 0.01, 0.05, 0.0},
      {"a hard push leaves at most the system's weight", 0.0, -2.0, Support::limit},
      {"a load above the bound is cut first", 1.0, 0.0, Support::limit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Support s;
    s.add(c.carried);
    EXPECT_NEAR(s.update(c.speed), c.expected, 1e-12);
  }
}

TEST(UpdateSupports, AnImpactIsNotCarried) {
  // Approaching at 1.5 before the solve: a landing, whatever the solve made of it.
  struct Case {
    double approach;
    bool carried;
  };
  for (const Case& c : {Case{-0.5, true}, Case{-1.5, false}}) {
    SCOPED_TRACE(c.approach);
    Support s;
    s.add(0.1).normal_speed = c.approach;
    EXPECT_EQ(s.update(-0.01) > 0.0, c.carried);
  }
}

TEST(UpdateSupports, NothingIsCarriedWithoutGravityOrByGlue) {
  {
    Support s;
    s.world.engine.gravity = {0, 0, 0};
    s.add(0.1);
    EXPECT_EQ(s.update(-1.0), 0.0);
  }
  {
    Support s;
    s.add(0.0).flags = GLUE;
    EXPECT_EQ(s.update(-1.0), 0.0);
  }
}

TEST(UpdateSupports, CornersSolvedElsewhereCountWithTheirOwnVelocities) {
  // The second tetrahedron is not solved here but moves up into the first:
  // an approach, whether it is asleep or another system solves it (with
  // rows there that would name this system's rows).
  for (const bool asleep : {true, false}) {
    SCOPED_TRACE(asleep ? "asleep" : "another system's");
    Support s;
    s.world.rows_for({0});
    s.add(0.0);
    std::uint32_t other_row = 0;
    for (NodeIndex n : s.world.engine.elements[1].nodes) {
      if (asleep) {
        s.world.engine.nodes.flags[n.as_size()] |= node::ASLEEP;
      } else {
        s.world.engine.nodes.system_rows[n.as_size()] = other_row++;
      }
      s.world.engine.nodes.velocities[n.as_size()] = {0, 0.013, 0};
    }
    const std::vector<Vector3> velocities(4, Vector3{});
    update_supports(s.held(), s.world.context(2.0, 0.01), velocities);
    EXPECT_NEAR(s.local.active.at(key(0, 1)).support_impulse, 0.3 * 40.0 * 0.013, 1e-12);
  }
}

TEST(RestingDamping, OnlyASettlingSystemWithALoadedContactIsDamped) {
  struct Case {
    const char* name;
    double carried;
    Vector3 corner_velocity;  // of the first tetrahedron's corners
    double expected;
  };
  const Case cases[] = {
      {"a loaded contact at rest", 0.1, {0, -0.5, 0}, 0.06},
      {"no load: landing or in flight", 0.0, {0, -0.5, 0}, 0.0},
      {"a node as fast as a landing", 0.1, {0, -1.0, 0}, 0.0},
      {"settling: a node still as fast as the calm speed", 0.1, {0, -0.001, 0}, 0.06},
      {"calm: every node slower than the calm speed", 0.1, {0, -0.0009, 0}, 0.0},
      {"not a number", 0.1, {0, std::nan(""), 0}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Support s;
    s.add(c.carried);
    node::Nodes& nodes = s.world.engine.nodes;
    for (NodeIndex n : s.world.engine.elements[0].nodes) nodes.velocities[n.as_size()] = c.corner_velocity;
    std::vector<NodeIndex> system_nodes;
    for (std::size_t n = 0; n < nodes.velocities.size(); ++n) {
      system_nodes.push_back(NodeIndex{static_cast<std::uint32_t>(n)});
    }
    EXPECT_EQ(resting_damping(s.held(), nodes, system_nodes, 0.001), c.expected);
  }
}

TEST(LoadedRows, TheCornersOfALoadedContactWithARowAreMarked) {
  struct Case {
    const char* name;
    double carried;
    bool glue;
    bool second_solved;  // whether the second tetrahedron's nodes have rows
    std::vector<std::uint8_t> expected;
  };
  const std::vector<std::uint8_t> first(4, 1);
  const Case cases[] = {
      {"loaded, against a body solved elsewhere", 0.1, false, false, first},
      {"loaded, both sides solved", 0.1, false, true, std::vector<std::uint8_t>(8, 1)},
      {"carries nothing", 0.0, false, true, std::vector<std::uint8_t>(8, 0)},
      {"a glue bond", 0.1, true, true, std::vector<std::uint8_t>(8, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Support s;
    if (!c.second_solved) s.world.rows_for({0});
    collision::Contact& contact = s.add(c.carried);
    if (c.glue) contact.flags |= GLUE;
    EXPECT_EQ(loaded_rows(s.held(), s.world.context()), c.expected);
  }
}

TEST(ContactTerms, TheCarriedLoadPushesBothSidesApart) {
  struct Case {
    const char* name;
    double carried;
    double push;  // expected impulse along the normal
  };
  const Case cases[] = {{"carried", 0.1, 0.1}, {"bounded", 5.0, Support::limit}, {"none", 0.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Support s;
    s.add(c.carried);
    contact_blocks::add_contact_terms(s.held(), s.world.context(2.0, 0.01), s.world.scratch);
    const collision::Contact& contact = s.local.active.at(key(0, 1));
    for (std::size_t corner = 0; corner < 4; ++corner) {
      EXPECT_NEAR(s.world.scratch.right_hand_side[s.world.row(0, corner)].y,
                  contact.barycentric_first[corner] * c.push, 1e-12);
      EXPECT_NEAR(s.world.scratch.right_hand_side[s.world.row(1, corner)].y,
                  -contact.barycentric_second[corner] * c.push, 1e-12);
    }
  }
}

TEST(ContactTerms, ALoadCarriedBySeparatingContactGetsNoFriction) {
  Support s;
  collision::Contact& contact = s.add(0.1);
  contact.flags = 0;  // separating, solved only for its load
  contact.tangent = {1, 0, 0};
  contact.tangential_speed = 0.2;
  contact.stick_force = {0.05, 0, 0};
  contact.stick_scale = 1.0;
  contact_blocks::add_contact_terms(s.held(), s.world.context(2.0, 0.01), s.world.scratch);
  const collision::Contact& after = s.local.active.at(key(0, 1));
  EXPECT_EQ(after.tangential_coefficient, 0.0);
  EXPECT_EQ(after.stick_scale, 0.0);
  EXPECT_GT(after.normal_coefficient, 0.0);
}

TEST(StickFriction, TheCarriedLoadPressesTheSurfacesTogether) {
  // At rest along the normal the damper presses nothing; the carried load
  // still lets friction hold up to μ times it.
  collision::Contact c;
  c.normal = {0, 1, 0};
  c.tangent = {1, 0, 0};
  c.tangential_speed = 0.5;
  c.normal_speed = 0.0;
  c.normal_coefficient = 40.0;
  c.support_impulse = 0.2;
  friction::update_stick_friction(c, 2.0, 0.5, 10.0, 0.01);
  EXPECT_DOUBLE_EQ(c.stick_force.length(), 0.5 * 0.2);
  c.support_impulse = 0.0;
  friction::update_stick_friction(c, 2.0, 0.5, 10.0, 0.01);
  EXPECT_EQ(c.stick_force.length(), 0.0);
}

}  // namespace
}  // namespace vossic::response::support
