/*
 * Runs contact detection on a small world of single tetrahedra and checks what it leaves in the
 * contact map and which pairs it returns as impacts. A call takes the candidate pairs of a step,
 * goes over the contacts already active as well, and stamps what it sees with the step counter, so
 * tests with a second pass raise the counter by hand in between. Velocities, island states and
 * glue bonds are set before a call to decide whether a pair counts as an impact.
 */
#include "core/collision/contact_detection.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../engine/engine_test_meshes.hpp"

namespace vossic::collision::contact_detection {
namespace {

using engine::Engine;

const TetrahedronPair kPair{TetrahedronIndex{0}, TetrahedronIndex{1}};
// Normal of the overlap from the second tetrahedron into the first.
const Vector3 kNormal = Vector3{-1, -1, -1} / std::sqrt(3.0);

// Two single-tetrahedron objects overlapping by 0.036 (tetrahedra 0 and 1),
// each its own awake island; a third one far away (tetrahedron 2).
struct TwoTouching {
  TwoTouching() : engine(engine_test::engine_with_material()) {
    // The order of the adds fixes the tetrahedron indices 0, 1 and 2 that the pairs use.
    engine_test::add(engine, engine_test::single_tetrahedron());
    // The overlap is a smaller copy of the tetrahedron: the offset takes 0.2 + 0.1 + 0.1 = 0.4 off
    // its edge of 1, and 0.6³ / 6 = 0.036.
    engine_test::add(engine, engine_test::single_tetrahedron({0.2, 0.1, 0.1}));
    engine_test::add(engine, engine_test::single_tetrahedron({10, 0, 0}));
    engine.update_islands();
    engine.substep_count = 5;
  }

  // The first tetrahedron moves into the second at `speed`.
  void approach(double speed) {
    // kNormal points into the first tetrahedron, so motion into the second runs against it: a
    // speed of 2 shows up as a normal speed of −2, and a negative speed separates the two.
    for (NodeIndex node : engine.elements[0].nodes) engine.nodes.velocities[node.as_size()] = kNormal * -speed;
  }

  // Returns the impacts; the contacts themselves are changed in the engine, so repeated calls
  // build on each other.
  std::vector<TetrahedronPair> detect(std::vector<TetrahedronPair> candidates) {
    return detect_contacts(engine.substep_count, candidates, engine.islands, engine.nodes, engine.elements, engine.contacts);
  }

  island::Island& island_of(std::uint32_t tetrahedron) {
    return engine.islands.islands[*engine.islands.tetrahedron_island(TetrahedronIndex{tetrahedron})];
  }

  Engine engine;
};

TEST(ContactDetection, NothingToDo) {
  TwoTouching world;
  EXPECT_TRUE(world.detect({}).empty());
  EXPECT_TRUE(world.engine.contacts.active.empty());
}

TEST(ContactDetection, ACandidateBecomesAnUpdatedContact) {
  TwoTouching world;
  EXPECT_TRUE(world.detect({kPair}).empty());  // at rest: touching, no impact
  ASSERT_EQ(world.engine.contacts.active.size(), 1u);
  const Contact& contact = world.engine.contacts.active.at(kPair);
  EXPECT_NEAR(contact.volume, 0.036, 1e-14);
  EXPECT_EQ(contact.last_seen, 5);
  EXPECT_EQ(contact.updated, 5);
  EXPECT_EQ(contact.tetrahedrons, kPair);
}

TEST(ContactDetection, OnlyNewCandidatesThatOverlapLeaveAContact) {
  TwoTouching world;
  const TetrahedronPair apart{TetrahedronIndex{0}, TetrahedronIndex{2}};
  world.approach(3.0);
  EXPECT_EQ(world.detect({kPair, apart}), std::vector<TetrahedronPair>{kPair});
  EXPECT_EQ(world.engine.contacts.active.size(), 1u);
  EXPECT_EQ(world.engine.contacts.active.find(apart), nullptr);
  EXPECT_NE(world.engine.contacts.active.find(kPair), nullptr);

  // Named again once they overlap, the pair gets its contact then.
  for (NodeIndex node : world.engine.elements[2].nodes) world.engine.nodes.positions[node.as_size()] -= {9.9, 0, 0};
  // The shift took tetrahedron 2 from x 10 to 0.1, well into tetrahedron 0.
  world.engine.substep_count = 6;
  world.detect({apart});
  const Contact* contact = world.engine.contacts.active.find(apart);
  ASSERT_NE(contact, nullptr);
  EXPECT_GT(contact->volume, 0.0);
  EXPECT_EQ(contact->last_seen, 6);
  EXPECT_EQ(contact->updated, 6);
}

// An impact needs a closing speed above a limit between 0.5 and 2, no glue bond, and a second
// island that is awake, asleep, or driven and moving. A driven island at rest gives none.
TEST(ContactDetection, ImpactsNeedSpeedAndIslandsThatCanWake) {
  struct Case {
    const char* name;
    double speed;
    std::uint8_t second_state;
    bool second_moving;
    bool glue;
    bool impact;
  };
  const Case cases[] = {
      {"fast", 2.0, island::STATE_AWAKE, false, false, true},
      {"slow", 0.5, island::STATE_AWAKE, false, false, false},
      {"into a sleeping island", 2.0, island::STATE_ASLEEP, false, false, true},
      {"into a resting driven island", 2.0, island::STATE_DRIVEN, false, false, false},
      {"into a moving driven island", 2.0, island::STATE_DRIVEN, true, false, true},
      {"glue bond", 2.0, island::STATE_AWAKE, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoTouching world;
    world.approach(c.speed);
    world.island_of(1).state = c.second_state;
    // Step 4 is one behind the counter at 5 and still counts as moving.
    if (c.second_moving) world.island_of(1).motion_step = 4;
    if (c.glue) world.engine.contacts.insert(Contact::create(kPair[0], kPair[1], true));
    const std::vector<TetrahedronPair> impacts = world.detect({kPair});
    EXPECT_EQ(impacts, c.impact ? std::vector<TetrahedronPair>{kPair} : std::vector<TetrahedronPair>{});
    // The speed is recorded in all cases, also where no impact is returned.
    EXPECT_NEAR(world.engine.contacts.active.at(kPair).normal_speed, -c.speed, 1e-12);
  }
}

TEST(ContactDetection, AnImpactOnATetrahedronWithoutIslandIsNone) {
  TwoTouching world;
  world.approach(2.0);
  // Speed and overlap would make an impact here, so the empty result comes from the missing island
  // alone.
  world.engine.islands.tetrahedron_islands[1].reset();
  EXPECT_TRUE(world.detect({kPair}).empty());
}

TEST(ContactDetection, AKnownContactIsUpdatedOnceAndCountsAsSeen) {
  // A sticking contact whose held point now separates lets go without a full
  // update; a second update in the same pass would make it a full one.
  TwoTouching world;
  world.detect({kPair});
  Contact& contact = world.engine.contacts.active.at(kPair);
  // The contact at rest must have started to stick, or the letting go below would show nothing.
  ASSERT_NE(contact.flags & contact::STICK, 0u);
  world.approach(-1.0);  // separating
  world.engine.substep_count = 6;
  world.detect({kPair});
  const Contact& after = world.engine.contacts.active.at(kPair);
  // Letting go leaves the step of the last full update at 5, while the last sighting moves on to
  // 6.
  EXPECT_EQ(after.updated, 5);
  EXPECT_EQ(after.last_seen, 6);
  EXPECT_EQ(after.flags & (contact::STICK | contact::STICK_KEPT), 0u);
}

TEST(ContactDetection, AContactThatStoppedTouchingGoesUnlessItIsAGlueBond) {
  struct Case {
    const char* name;
    bool named;  // still a candidate of the pass
    bool glue;
    bool kept;
    std::int32_t last_seen;
  };
  const Case cases[] = {
      {"named by the pass", true, false, false, 0},
      {"no longer named", false, false, false, 0},
      {"glue bond named by the pass", true, true, true, 6},
      {"glue bond no longer named", false, true, true, 5},  // ages until selection judges it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoTouching world;
    if (c.glue) world.engine.contacts.insert(Contact::create(kPair[0], kPair[1], true));
    world.detect({kPair});
    ASSERT_NE(world.engine.contacts.active.find(kPair), nullptr);
    // Pull the second tetrahedron away: no overlap any more.
    for (NodeIndex node : world.engine.elements[1].nodes) world.engine.nodes.positions[node.as_size()] += {5, 0, 0};
    world.engine.substep_count = 6;
    EXPECT_TRUE(world.detect(c.named ? std::vector{kPair} : std::vector<TetrahedronPair>{}).empty());
    const Contact* contact = world.engine.contacts.active.find(kPair);
    ASSERT_EQ(contact != nullptr, c.kept);
    if (contact == nullptr) continue;
    EXPECT_EQ(contact->volume, 0.0);
    EXPECT_EQ(contact->last_seen, c.last_seen);
  }
}

TEST(ContactDetection, AnActiveContactThatIsNoCandidateKeepsBeingUpdated) {
  TwoTouching world;
  world.detect({kPair});
  world.engine.substep_count = 6;
  world.approach(2.0);
  // With no candidates at all, the pair can only come from the active contacts, which are checked
  // for impacts too.
  EXPECT_EQ(world.detect({}), std::vector<TetrahedronPair>{kPair});
  EXPECT_EQ(world.engine.contacts.active.at(kPair).last_seen, 6);
}

}  // namespace
}  // namespace vossic::collision::contact_detection
