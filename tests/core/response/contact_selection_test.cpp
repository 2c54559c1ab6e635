/*
 * Checks how select_contacts turns the contact map and the islands into the systems to solve, and
 * what it changes on the way. The tests put islands, node flags and contacts into a Selection,
 * call run, and then read both the returned ContactIsland list and the world, because the call
 * edits contacts, islands and nodes in place. Setup therefore has to be finished before run. The
 * table-driven tests build a new Selection for each row, so nothing carries over between rows. The
 * last test instead selects twice on the same worlds and compares one thread with a worker pool.
 */
#include "core/response/contact_selection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../parallel/counted_threads.hpp"
#include "core/parallel/worker_pool.hpp"
#include "response_world.hpp"

namespace vossic::response::contact_selection {
namespace {

using collision::contact::GLUE;
using collision::contact::STICK;
using island::contact_island::ContactIsland;
using response_test::key;
using response_test::World;

// Keeps a world together with the buffers that select_contacts needs. Islands are addressed
// through one of their tetrahedra; with the default of two objects, tetrahedra 0 and 1 belong to
// two different islands. A count of 0 is for tests that add their own meshes.
struct Selection {
  explicit Selection(std::uint32_t objects = 2) : world(objects) {}

  // Returns the entry in the active map rather than the argument, so a change made through the
  // reference reaches the contact that run sees. The reference must not be used once run has
  // dropped or parked the contact, since its entry is then gone from the active map.
  collision::Contact& add(const collision::Contact& contact) {
    world.engine.contacts.insert(contact);
    return world.engine.contacts.active.at(contact.tetrahedrons);
  }

  // Puts an island into a passive state, with the node flags to match.
  void set_state(std::uint32_t tetrahedron, std::uint8_t state) {
    world.island(tetrahedron).state = state;
    // Every state other than driven gets the ASLEEP flag, so this must not be called with
    // STATE_AWAKE; tests with awake rows skip the call. Flags are added and not cleared, and just
    // the four nodes of the given tetrahedron get them, which covers the island when it is a
    // single tetrahedron.
    const std::uint32_t flag = state == island::STATE_DRIVEN ? node::DRIVEN : node::ASLEEP;
    for (NodeIndex n : world.engine.elements[tetrahedron].nodes) world.engine.nodes.flags[n.as_size()] |= flag;
  }

  // Passes no worker pool, so the selection stays on one thread; the worker test calls
  // select_contacts itself to hand one over.
  std::vector<ContactIsland> run() {
    return select_contacts(world.engine.substep_count, world.engine.islands, world.engine.nodes, world.engine.elements,
                           world.engine.contacts, buffers, nullptr);
  }

  bool active(std::uint32_t a, std::uint32_t b) const { return world.engine.contacts.active.contains(key(a, b)); }

  World world;
  SelectionBuffers buffers;
};

TEST(ContactIslands, ThePositionsOfBothIslands) {
  Selection s(3);
  EXPECT_EQ(contact_islands(key(0, 2), s.world.engine.islands),
            (std::pair<std::optional<std::size_t>, std::optional<std::size_t>>{0, 2}));
  // No island has the id 999, so the lookup must end in an empty optional instead of a position.
  s.world.engine.islands.tetrahedron_islands[2] = 999;  // a gone island
  EXPECT_FALSE(contact_islands(key(0, 2), s.world.engine.islands).second.has_value());
}

TEST(SelectContacts, TwoAwakeIslandsTouchingAreSolvedTogether) {
  Selection s(3);
  s.add(s.world.contact(0, 1));
  const std::vector<ContactIsland> items = s.run();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].islands, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(items[0].contacts, (std::vector<TetrahedronPair>{key(0, 1)}));
  // Neither island is passive, so nothing may be recorded as resting, neither on the island nor as
  // a pair.
  EXPECT_FALSE(s.world.island(0).rests_on_passive);
  EXPECT_TRUE(s.world.engine.islands.resting_pairs.empty());
}

TEST(SelectContacts, StaleContactsAreDropped) {
  struct Case {
    const char* name;
    std::int32_t age;
    bool glue;
    double volume;
    bool stays;
  };
  // The limit lies between the first two rows: an age of 8 steps is kept and 9 is dropped. Glue
  // outlives it while its volume is above zero, so the same age of 100 gives both outcomes. The
  // last contact was seen in the current step, which keeps it in the map, but without volume it
  // still yields no item.
  const Case cases[] = {
      {"unseen for 8 steps", 8, false, 0.01, true},
      {"unseen for 9 steps", 9, false, 0.01, false},
      {"glue unseen for 100 steps, still overlapping", 100, true, 0.01, true},
      {"glue unseen for 100 steps, apart", 100, true, 0.0, false},
      {"seen now without volume", 0, false, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s;
    collision::Contact contact = s.world.contact(0, 1, {0, 1, 0}, c.volume);
    contact.last_seen -= c.age;
    if (c.glue) contact.flags |= GLUE;
    s.add(contact);
    const std::vector<ContactIsland> items = s.run();
    EXPECT_EQ(s.active(0, 1), c.stays);
    EXPECT_TRUE(items.empty());  // none of them is current
  }
}

TEST(SelectContacts, TheContactAgeWrapsWithTheStepCounter) {
  Selection s;
  s.world.engine.substep_count = 3;
  collision::Contact contact = s.world.contact(0, 1);
  // The age has to be taken modulo 2^32, where 3 - (-4) = 7 is within the 8 steps a contact may go
  // unseen. A plain comparison of the unsigned values would put this contact far in the future.
  contact.last_seen = -4;  // 0xFFFFFFFC: seven steps before step 3 across the wrap
  s.add(contact);
  s.run();
  EXPECT_TRUE(s.active(0, 1));
}

TEST(SelectContacts, OnlyContactsAlongThePairsPushAreSolved) {
  // Island 0 is one object of two tetrahedra (0 and 1), island 1 a single
  // tetrahedron (2); they touch through two contacts with opposite normals.
  Selection s(0);
  TetrahedralMesh two;
  two.positions = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
  // The second tetrahedron names the shared face 0, 1, 2 in reverse, which gives both the same
  // orientation, since their fourth corners lie on opposite sides of that face. The shared nodes
  // make them one island, as the size check below confirms.
  two.tetrahedrons = {{0, 1, 2, 3}, {0, 2, 1, 4}};
  engine_test::add(s.world.engine, two);
  engine_test::add(s.world.engine, engine_test::single_tetrahedron({3, 0, 0}));
  s.world.engine.update_islands();
  ASSERT_EQ(s.world.engine.islands.islands.size(), 2u);
  // Weighted by volume, the two normals sum to 0.03 - 0.01 = 0.02 along +y, so the pair pushes
  // along +y. The contact of tetrahedron 0 agrees with that and is solved; the one of tetrahedron
  // 1 points the other way and is left out.
  s.add(s.world.contact(0, 2, {0, 1, 0}, 0.03));
  s.add(s.world.contact(1, 2, {0, -1, 0}, 0.01));

  const std::vector<ContactIsland> items = s.run();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].contacts, (std::vector<TetrahedronPair>{key(0, 2)}));
  EXPECT_TRUE(s.active(1, 2));  // waits in the map
}

TEST(SelectContacts, ANonStickContactJoinsIslandsAndIsSolvedOnlyWhileItCarriesALoad) {
  struct Case {
    const char* name;
    double support;  // impulse carried from the last solve
    bool solved;
  };
  const Case cases[] = {{"carries nothing", 0.0, false}, {"still carries a load", 0.2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s;
    collision::Contact separating = s.world.contact(0, 1);
    // With no flags the contact has neither STICK nor GLUE, so the carried impulse alone decides
    // whether it is solved. Both islands land in the same item either way, even when that item has
    // no contact to solve.
    separating.flags = 0;
    separating.support_impulse = c.support;
    s.add(separating);
    const std::vector<ContactIsland> items = s.run();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].islands.size(), 2u);
    EXPECT_EQ(items[0].contacts.size(), c.solved ? 1u : 0u);
    EXPECT_TRUE(s.active(0, 1));
  }
}

TEST(SelectContacts, AnAwakeIslandRestingOnASleepingOne) {
  Selection s;
  s.set_state(1, island::STATE_ASLEEP);
  s.add(s.world.contact(0, 1));
  const std::vector<ContactIsland> items = s.run();
  ASSERT_EQ(items.size(), 1u);
  // The sleeping island stays out of the item while the contact with it stays in, so the awake
  // island is solved against a partner that is not solved itself.
  EXPECT_EQ(items[0].islands, (std::vector<std::size_t>{0}));
  EXPECT_EQ(items[0].contacts, (std::vector<TetrahedronPair>{key(0, 1)}));
  EXPECT_TRUE(s.world.island(0).rests_on_passive);
  EXPECT_FALSE(s.world.island(1).rests_on_passive);
}

TEST(SelectContacts, ContactsBetweenPassiveIslands) {
  struct Case {
    const char* name;
    std::uint8_t first;
    std::uint8_t second;
    bool moving;
    bool parked;
    bool resting;
  };
  // In these rows parking takes a sleeping side and no motion. Two driven islands keep their
  // contact active but still count as resting, while a moving driven island prevents both the
  // parking and the resting pair.
  const Case cases[] = {
      {"both asleep", island::STATE_ASLEEP, island::STATE_ASLEEP, false, true, true},
      {"driven and asleep", island::STATE_DRIVEN, island::STATE_ASLEEP, false, true, true},
      {"both driven", island::STATE_DRIVEN, island::STATE_DRIVEN, false, false, true},
      {"moving driven and asleep", island::STATE_DRIVEN, island::STATE_ASLEEP, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s;
    s.set_state(0, c.first);
    s.set_state(1, c.second);
    if (c.moving) s.world.island(0).motion_step = 19;
    // Copied by value because parking takes the entry out of the active map, and the parked
    // contact is compared with this copy afterwards.
    const collision::Contact contact = s.add(s.world.contact(0, 1));
    EXPECT_TRUE(s.run().empty());
    const IslandId first = s.world.island(0).id;
    const IslandId second = s.world.island(1).id;
    EXPECT_EQ(s.active(0, 1), !c.parked);
    if (c.parked) {
      const auto& entry = s.world.engine.contacts.parked.at(key(0, 1));
      EXPECT_EQ(entry.contact, contact);
      EXPECT_EQ(entry.islands, (std::array<IslandId, 2>{first, second}));
      // A parked contact is indexed once under each of its two islands, so it can be found from
      // either one.
      EXPECT_TRUE(s.world.engine.contacts.index.contains({first, key(0, 1)}));
      EXPECT_TRUE(s.world.engine.contacts.index.contains({second, key(0, 1)}));
    }
    EXPECT_EQ(s.world.engine.islands.resting_pairs.contains({first, second}), c.resting);
  }
}

TEST(SelectContacts, SolvedContactsPushTheirFreeSidesOut) {
  struct Case {
    const char* name;
    std::uint8_t first;
    std::uint8_t second;
    bool second_has_driven_node;
    std::uint32_t flags;
    bool first_pushed;
    bool second_pushed;
  };
  // The push does not depend on STICK: the second row has no flags and both sides still move.
  // Passive sides stay put, and with a driven body on one side and a held one on the other,
  // neither side moves.
  const Case cases[] = {
      {"awake on awake", island::STATE_AWAKE, island::STATE_AWAKE, false, STICK, true, true},
      {"awake on awake, not resting", island::STATE_AWAKE, island::STATE_AWAKE, false, 0, true, true},
      {"awake on asleep: only the awake side", island::STATE_AWAKE, island::STATE_ASLEEP, false, STICK, true, false},
      {"asleep under awake: only the awake side", island::STATE_ASLEEP, island::STATE_AWAKE, false, STICK, false,
       true},
      {"free on driven", island::STATE_DRIVEN, island::STATE_AWAKE, false, STICK, false, true},
      // An island with a driven corner of its own is held by it, not pushed.
      {"held free on driven", island::STATE_DRIVEN, island::STATE_AWAKE, true, STICK, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s;
    if (c.first != island::STATE_AWAKE) s.set_state(0, c.first);
    if (c.second != island::STATE_AWAKE) s.set_state(1, c.second);
    // Set on the island itself without a DRIVEN flag on any of its nodes, so the last row shows
    // that this island-level mark is enough to stop the push.
    s.world.island(1).has_driven_node = c.second_has_driven_node;
    collision::Contact contact = s.world.contact(0, 1);
    contact.flags = c.flags;
    s.add(contact);
    const std::vector<ContactIsland> items = s.run();
    ASSERT_EQ(items.size(), 1u);
    // Looking at all four corners on both sides shows that a push marks a whole tetrahedron and
    // not just part of it.
    for (std::size_t corner = 0; corner < 4; ++corner) {
      EXPECT_EQ(s.world.engine.nodes.has(s.world.node(0, corner), node::CORRECTION_PENDING), c.first_pushed);
      EXPECT_EQ(s.world.engine.nodes.has(s.world.node(1, corner), node::CORRECTION_PENDING), c.second_pushed);
    }
  }
}

TEST(SelectContacts, OnlyFreeBodiesStopApproachingWhatPushesThemOut) {
  // Tetrahedron 0 sinks at unit speed into tetrahedron 1 below it.
  struct Case {
    const char* name;
    std::uint8_t lower;
    double sinking_after;
  };
  // Two free bodies of equal mass, one at -1 and one at rest, meet at (-1 + 0) / 2 = -0.5. A
  // sleeping body counts as immovable, so the sinking is removed in full. Against a driven body
  // the selection leaves the velocity at -1.
  const Case cases[] = {
      {"on an awake body: they meet at their common velocity", island::STATE_AWAKE, -0.5},
      {"on a sleeping body: it stops", island::STATE_ASLEEP, 0.0},
      {"on a driven body: the response damps it", island::STATE_DRIVEN, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s;
    if (c.lower != island::STATE_AWAKE) s.set_state(1, c.lower);
    // Equal velocities at the four corners make the body translate without turning, so one
    // expected value holds for each corner.
    for (std::size_t corner = 0; corner < 4; ++corner) {
      s.world.engine.nodes.velocities[s.world.node(0, corner).as_size()] = {0, -1, 0};
    }
    s.add(s.world.contact(0, 1, {0, 1, 0}));
    s.run();
    for (std::size_t corner = 0; corner < 4; ++corner) {
      EXPECT_NEAR(s.world.engine.nodes.velocities[s.world.node(0, corner).as_size()].y, c.sinking_after, 1e-15);
    }
  }
}

TEST(SelectContacts, TwoFreeSidesArePushedApartAlongTheNormal) {
  // The first tetrahedron moves along +normal, the second along -normal,
  // each corner by its barycentric weight.
  Selection s;
  s.add(s.world.contact(0, 1, {0, 1, 0}));
  s.run();
  const Nodes& nodes = s.world.engine.nodes;
  for (std::size_t corner = 0; corner < 4; ++corner) {
    const std::size_t first = s.world.node(0, corner).as_size();
    const std::size_t second = s.world.node(1, corner).as_size();
    EXPECT_GT(nodes.corrections[first].y, 0.0);
    EXPECT_LT(nodes.corrections[second].y, 0.0);
    // Exact zeros are expected because the normal has no x or z component, so any multiple of it
    // adds nothing there.
    EXPECT_EQ(nodes.corrections[first].x, 0.0);
    EXPECT_EQ(nodes.corrections[second].z, 0.0);
  }
  // Corner 3 has a larger weight in the contact than corner 0, so it must move further; equal
  // corrections would mean the weights were ignored.
  EXPECT_LT(nodes.corrections[s.world.node(0, 0).as_size()].y, nodes.corrections[s.world.node(0, 3).as_size()].y);
}

TEST(SelectContacts, CorrectionsAgainstADrivenBodyGoAlongThePairsNormal) {
  // Tetrahedron 0 touches a box (tetrahedra 1 to 6, one island) through two
  // contacts whose own normals tilt apart. Against a driven tetrahedron each
  // correction goes along the pair's volume-weighted normal; between free
  // bodies along the contact's own normal.
  const Vector3 tilted{0.5, std::sqrt(0.75), 0.0};
  const Vector3 up{0.0, 1.0, 0.0};
  // The tilted normal has unit length, as 0.25 + 0.75 = 1. The weighted sum is about (0.005,
  // 0.0387, 0), which normalises to about (0.128, 0.992, 0). That is well apart from both contact
  // normals, so the two cases cannot be mistaken for each other.
  const Vector3 pair_normal = (tilted * 0.01 + up * 0.03) / (tilted * 0.01 + up * 0.03).length();
  struct Case {
    const char* name;
    bool driven;
    Vector3 direction;  // of the corrections of the nodes only tetrahedron 1 has
  };
  const Case cases[] = {
      {"against a driven body", true, pair_normal},
      {"between free bodies", false, tilted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s(1);
    engine_test::add(s.world.engine, engine_test::box(1, 1, 1, 1.0, {0.0, -1.0, 0.0}));
    s.world.engine.update_islands();
    if (c.driven) s.set_state(0, island::STATE_DRIVEN);
    // Both contacts join the same two islands, which is why they share one pair normal; their
    // volumes 0.01 and 0.03 are the weights used in pair_normal.
    s.add(s.world.contact(0, 1, tilted, 0.01));
    s.add(s.world.contact(0, 2, up, 0.03));
    s.run();
    const auto& second = s.world.engine.elements[2].nodes;
    std::size_t checked = 0;
    for (NodeIndex n : s.world.engine.elements[1].nodes) {
      // Nodes shared with tetrahedron 2 also receive corrections from the second contact, so
      // between free bodies their sum would not follow the tilted normal.
      if (std::find(second.begin(), second.end(), n) != second.end()) continue;
      const Vector3& correction = s.world.engine.nodes.corrections[n.as_size()];
      ASSERT_GT(correction.length(), 0.0);
      // A zero cross product puts the correction on the expected line, and the negative dot
      // product below picks the side. The length check above keeps a zero correction from passing
      // as parallel.
      EXPECT_NEAR(correction.cross(c.direction).length(), 0.0, 1e-15);
      EXPECT_LT(correction.dot(c.direction), 0.0);  // the box is pushed away from tetrahedron 0
      ++checked;
    }
    // Fails if the skip above left no node at all, in which case the loop would have checked
    // nothing.
    EXPECT_GT(checked, 0u);
  }
}

// The many pieces of a shattered body are solved apart: each contact
// belongs to the system of its first tetrahedron's piece, and the other
// piece's system solves against it too. A chain of islands touching one
// after the other; a few pieces, separate bodies, one piece and glued pieces
// are solved together.
TEST(SelectContacts, TheManyPiecesOfOneBodyAreSolvedApart) {
  struct Case {
    const char* name;
    std::uint32_t islands;
    bool one_body;
    bool one_piece;
    bool glued;
    bool apart;
  };
  // The first two rows bracket the count at which splitting starts: 32 islands stay together and
  // 33 are split. The other rows keep 33 islands and change one condition each, namely separate
  // objects, a common piece, or glue between the pieces, and each of these brings back the single
  // system.
  const Case cases[] = {
      {"many pieces of one body", 33, true, false, false, true},
      {"a few pieces of one body", 32, true, false, false, false},
      {"many separate bodies", 33, false, false, false, false},
      {"many islands of one piece", 33, true, true, false, false},
      {"many glued pieces of one body", 33, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection s(c.islands);
    std::vector<TetrahedronPair> chain;
    // Each link joins two neighbours, so unless the chain is split, it pulls all the islands into
    // one system.
    for (std::uint32_t i = 0; i + 1 < c.islands; ++i) {
      if (c.one_body) s.world.island(i + 1).object = s.world.island(0).object;
      if (c.one_piece) s.world.island(i + 1).piece = s.world.island(0).piece;
      collision::Contact contact = s.world.contact(i, i + 1);
      if (c.glued) {
        // Assigned rather than added, so the link is a pure glue bond with no STICK left from the
        // contact's setup.
        contact.flags = GLUE;
        contact.glue_volume = contact.volume;
      }
      s.add(contact);
      chain.push_back(key(i, i + 1));
    }
    const std::vector<ContactIsland> items = s.run();
    if (!c.apart) {
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0].islands.size(), c.islands);
      EXPECT_EQ(items[0].contacts, chain);
      EXPECT_TRUE(items[0].foreign_contacts.empty());
      continue;
    }
    ASSERT_EQ(items.size(), c.islands);
    for (std::uint32_t i = 0; i < c.islands; ++i) {
      EXPECT_EQ(items[i].islands, (std::vector<std::size_t>{i}));
      // Island i owns link (i, i + 1), in which it comes first, and sees link (i - 1, i) as
      // foreign. The ends differ: island 0 has no foreign contact, and island 32 owns no contact
      // but still gets an item of its own.
      const std::vector<TetrahedronPair> owned = i + 1 < c.islands ? std::vector{key(i, i + 1)} : std::vector<TetrahedronPair>{};
      const std::vector<TetrahedronPair> foreign = i > 0 ? std::vector{key(i - 1, i)} : std::vector<TetrahedronPair>{};
      EXPECT_EQ(items[i].contacts, owned);
      EXPECT_EQ(items[i].foreign_contacts, foreign);
    }
  }
}

TEST(SelectContacts, GlueBondsAreSolvedWithTheirContactIsland) {
  Selection s;
  // In this setting a STICK contact would push the free island out, as the row "free on driven"
  // above shows. For a glue bond no node may be marked.
  s.set_state(0, island::STATE_DRIVEN);
  collision::Contact bond = s.world.contact(0, 1, {0, -1, 0});
  bond.flags = GLUE;  // no STICK needed, and never projected
  s.add(bond);
  const std::vector<ContactIsland> items = s.run();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].contacts, (std::vector<TetrahedronPair>{key(0, 1)}));
  for (std::uint32_t flags : s.world.engine.nodes.flags) EXPECT_EQ(flags & node::CORRECTION_PENDING, 0u);
}

TEST(SelectContacts, ContactsWithoutIslandsAreLeftAlone) {
  Selection s;
  collision::Contact old = s.world.contact(0, 1);
  // An age of 50 steps is far past the limit of 8, so this contact would be dropped if both
  // islands were known. That it stays shows that a missing island exempts a contact from the age
  // limit.
  old.last_seen -= 50;
  s.add(old);
  s.world.engine.islands.tetrahedron_islands[1].reset();
  EXPECT_TRUE(s.run().empty());
  EXPECT_TRUE(s.active(0, 1));
}

// Enough corrections to be worked out on the workers: every pair of 56
// single tetrahedra touches (1,540 contacts, so every node gets corrections
// from many of them), with mixed normals, depths, volumes and weights and
// moving nodes; two tetrahedra are driven (their contacts push along the
// pair's normal) and one is asleep. Some contacts are glue bonds, some were
// last seen a few steps ago and some long enough ago to be dropped.
struct ManyCorrections {
  static constexpr std::uint32_t kTetrahedra = 56;

  ManyCorrections() : selection(kTetrahedra) {
    // These three passive tetrahedra touch each other too: (5, 30) and (17, 30) join a driven body
    // with a sleeping one, and (5, 17) joins two driven ones. This brings parking and resting
    // pairs into the comparison as well.
    selection.set_state(5, island::STATE_DRIVEN);
    selection.set_state(17, island::STATE_DRIVEN);
    selection.set_state(30, island::STATE_ASLEEP);
    node::Nodes& nodes = selection.world.engine.nodes;
    for (std::size_t n = 0; n < nodes.velocities.size(); ++n) {
      nodes.velocities[n] = {std::sin(0.3 * n), -0.5 + 0.01 * n, std::cos(0.7 * n)};
    }
    // Numbers the pairs in order: (0, 1) is 0, (0, 55) is 54 and (1, 2) is 55. The properties
    // below depend on k alone, so two fixtures hold identical contacts, and the different moduli
    // mix the properties.
    std::uint32_t k = 0;
    for (std::uint32_t a = 0; a < kTetrahedra; ++a) {
      for (std::uint32_t b = a + 1; b < kTetrahedra; ++b, ++k) {
        // The y component of 1 keeps the length at 1 or more, so the division below cannot be by
        // zero.
        const Vector3 normal = Vector3{std::sin(0.9 * k), 1.0, std::cos(1.1 * k)};
        collision::Contact contact = selection.world.contact(a, b, normal / normal.length(), 0.001 * (1 + k % 11));
        contact.depth = 0.01 * (1 + k % 7);
        // What one corner gains another loses, so the weights sum to 1 for any k; with k % 5 = 4
        // they are 0.14 + 0.2 + 0.3 + 0.36.
        contact.barycentric_first = {0.1 + 0.01 * (k % 5), 0.2, 0.3, 0.4 - 0.01 * (k % 5)};
        contact.barycentric_second = {0.3, 0.2 + 0.02 * (k % 3), 0.25, 0.25 - 0.02 * (k % 3)};
        if (k % 19 == 7) contact.flags = collision::contact::GLUE;
        if (k % 13 == 4) contact.last_seen -= 3;
        // An age of 20 is past the limit of 8, while the 3 above is within it. Glue with volume
        // escapes the drop: k = 159 gives 159 % 19 = 7 and 159 % 17 = 6, so that old bond stays.
        if (k % 17 == 6) contact.last_seen -= 20;
        selection.add(contact);
      }
    }
  }

  Selection selection;
};

TEST(SelectContacts, TheWorkersGiveTheSameCorrectionsAsOneThread) {
  // Two equal worlds are needed because a selection changes the world it works on.
  ManyCorrections alone;
  ManyCorrections spread;
  const parallel::testing::CountedThreads threads(8);
  // Declared after threads and so destroyed before it, while the object it was built from still
  // exists.
  parallel::WorkerPool pool(4, threads);
  SelectionBuffers buffers;
  // Twice: the second selection reuses the buffers of the first.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Nothing is reset between the rounds, so the second one starts from the velocities,
    // corrections and contacts that the first left in each world.
    const std::vector<ContactIsland> expected = alone.selection.run();
    World& world = spread.selection.world;
    const std::vector<ContactIsland> items = select_contacts(world.engine.substep_count, world.engine.islands, world.engine.nodes,
                                                             world.engine.elements, world.engine.contacts, buffers, &pool);
    ASSERT_GE(buffers.requests.size(), 1024u);  // enough to be pushed out on the workers
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].islands, expected[i].islands);
      EXPECT_EQ(items[i].contacts, expected[i].contacts);
    }
    const node::Nodes& want = alone.selection.world.engine.nodes;
    const node::Nodes& got = world.engine.nodes;
    // Compared exactly, not within a tolerance. Floating-point sums depend on the order of the
    // additions, so spreading the work must not change the order in which a node's corrections add
    // up.
    EXPECT_EQ(got.corrections, want.corrections);
    EXPECT_EQ(got.correction_weights, want.correction_weights);
    EXPECT_EQ(got.velocities, want.velocities);
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(world.engine.contacts.active, alone.selection.world.engine.contacts.active);
    EXPECT_EQ(world.engine.contacts.parked, alone.selection.world.engine.contacts.parked);
    EXPECT_EQ(world.engine.islands.resting_pairs, alone.selection.world.engine.islands.resting_pairs);
  }
  // Without helpers the comparison above would say nothing about several threads.
  EXPECT_GT(pool.helpers(), 0u);
}

}  // namespace
}  // namespace vossic::response::contact_selection
