#include "core/response/landing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../parallel/counted_threads.hpp"
#include "core/parallel/worker_pool.hpp"
#include "response_world.hpp"

namespace vossic::response::landing {
namespace {

using response_test::World;

// Tetrahedra 0, 1 and 2 free (islands of their own), 3 and 4 held.
struct Landing {
  World world{5};

  Landing() {
    for (std::uint32_t held : {3u, 4u}) {
      for (NodeIndex n : world.engine.elements[held].nodes) world.engine.nodes.flags[n.as_size()] |= node::DRIVEN;
    }
  }

  collision::Contact contact(std::uint32_t a, std::uint32_t b, double normal_speed, double volume) const {
    collision::Contact c = world.contact(a, b, {0, 1, 0}, volume);
    c.normal_speed = normal_speed;
    return c;
  }

  std::vector<double> least(const std::vector<collision::Contact>& contacts,
                            parallel::WorkerPool* pool = nullptr) const {
    std::vector<const collision::Contact*> pointers;
    for (const collision::Contact& c : contacts) pointers.push_back(&c);
    return least_stiffness(pointers, world.context(100.0, 0.01), pool);
  }
};

TEST(LandingStiffness, AnIslandLandingOnAHeldBodySpreadsItsOwnWeightOverItsLandings) {
  Landing l;
  const double mass = l.world.island(0).mass;
  ASSERT_GT(mass, 0.0);
  // Island 0 lands on one held tetrahedron and rests on another; its contact
  // with island 1 does not count. The system's mass (100) plays no part.
  const std::vector<double> least =
      l.least({l.contact(0, 1, -5.0, 1.0), l.contact(0, 3, -1.0, 0.01), l.contact(0, 4, -0.5, 0.03)});
  const double expected = 0.01 * mass * 981.0 / 0.04;
  EXPECT_EQ(least[0], 0.0);
  EXPECT_NEAR(least[1], expected, 1e-12 * expected);
  EXPECT_EQ(least[2], 0.0);
}

TEST(LandingStiffness, RestingFreeAndGluedContactsKeepTheSystemsShare) {
  Landing l;
  collision::Contact glued = l.contact(2, 3, -5.0, 0.01);
  glued.flags |= collision::contact::GLUE;
  const std::vector<double> least = l.least({
      l.contact(0, 3, -0.99, 0.01),  // slower than a landing
      l.contact(0, 1, -5.0, 0.01),   // between two free bodies
      l.contact(3, 4, -5.0, 0.01),   // between two held ones
      glued,
  });
  for (double value : least) EXPECT_EQ(value, 0.0);
}

// Enough contacts for their sides to be looked up on the workers: landings,
// resting contacts and contacts between free bodies in a mixed order give the
// bits of one thread.
TEST(LandingStiffness, ManyContactsOnTheWorkersGiveTheBitsOfOneThread) {
  Landing l;
  std::vector<collision::Contact> contacts;
  for (std::uint32_t k = 0; k < 300; ++k) {
    const std::uint32_t free = k % 3;
    const std::uint32_t other = k % 7 == 0 ? (free + 1) % 3 : 3 + k % 2;
    contacts.push_back(l.contact(free, other, -0.4 * static_cast<double>(k % 6), 0.001 * (1 + k % 11)));
  }
  const std::vector<double> alone = l.least(contacts);
  ASSERT_TRUE(std::ranges::any_of(alone, [](double value) { return value > 0.0; }));
  const parallel::testing::CountedThreads processors(8);
  parallel::WorkerPool pool(4, processors);
  EXPECT_EQ(l.least(contacts, &pool), alone);
}

}  // namespace
}  // namespace vossic::response::landing
