/*
 * Checks the map that keeps contacts in two sets: active ones, and parked ones that are put away
 * under a pair of islands and come back when one of those islands is restored. An index of island
 * and pair elements leads from an island to its parked contacts and has to follow when contacts
 * are parked, restored or removed. Many of the tests therefore recount the index after an
 * operation, besides comparing the two sets.
 */
#include "core/collision/contact_map.hpp"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

namespace vossic::collision::contact_map {
namespace {

TetrahedronPair pair(std::uint32_t a, std::uint32_t b) { return {TetrahedronIndex{a}, TetrahedronIndex{b}}; }

// The volume is positive by default, because restoring renews the last seen step only for contacts
// that have volume.
Contact touching(std::uint32_t a, std::uint32_t b, std::int32_t last_seen, double volume = 0.5) {
  Contact c = Contact::create(TetrahedronIndex{a}, TetrahedronIndex{b});
  c.volume = volume;
  c.last_seen = last_seen;
  c.stick_force = {1, 0, 0};  // state that must survive parking
  return c;
}

// Restores the parked contacts of one island.
void restore(ContactMap& map, IslandId island, std::int32_t step) { map.restore(std::span(&island, 1), step); }

// Keys come in the order of the map, so comparing the list checks the order as well.
std::vector<TetrahedronPair> active_pairs(const ContactMap& map) {
  return {map.active.keys().begin(), map.active.keys().end()};
}

// The contacts (t, 10 + t) for t < 6, last seen at step 1, then parked one
// after the other as listed.
ContactMap six_contacts_parked(const std::vector<Parking>& parkings) {
  ContactMap map;
  for (std::uint32_t t = 0; t < 6; ++t) map.insert(touching(t, 10 + t, 1));
  for (const Parking& parking : parkings) map.park(parking.pair, parking.islands[0], parking.islands[1]);
  return map;
}

void expect_consistent(const ContactMap& map) {
  // Every parked entry has exactly its two index elements and nothing else is indexed.
  std::size_t expected = 0;
  for (const auto& [key, entry] : map.parked) {
    EXPECT_TRUE(map.index.contains({entry.islands[0], key}));
    EXPECT_TRUE(map.index.contains({entry.islands[1], key}));
    // A contact within one island has a single index element: islands {4, 4} add 1, {3, 4} add 2.
    // Comparing the total with the size finds elements left behind by contacts that are gone.
    expected += entry.islands[0] == entry.islands[1] ? 1 : 2;
  }
  EXPECT_EQ(map.index.size(), expected);
}

TEST(ContactMap, InsertReplacesTheContactOfThePair) {
  ContactMap map;
  map.insert(touching(1, 2, 3));
  map.insert(touching(1, 2, 9));
  ASSERT_EQ(map.active.size(), 1u);
  EXPECT_EQ(map.active.at(pair(1, 2)).last_seen, 9);
}

TEST(ContactMap, ParkAndRestoreRoundTrip) {
  ContactMap map;
  const Contact original = touching(1, 2, 3);
  map.insert(original);
  map.insert(touching(4, 5, 3));
  EXPECT_TRUE(map.park(pair(1, 2), 10, 11));
  EXPECT_FALSE(map.park(pair(7, 8), 10, 11)) << "nothing active to park";
  EXPECT_FALSE(map.active.contains(pair(1, 2)));
  EXPECT_EQ(map.parked.at(pair(1, 2)), (ParkedContact{original, {10, 11}}));
  expect_consistent(map);

  restore(map, 12, 40);  // an island without parked contacts
  EXPECT_EQ(map.parked.size(), 1u);

  // Naming one of the two islands restores the contact fully.
  restore(map, 11, 40);
  EXPECT_TRUE(map.parked.empty());
  EXPECT_TRUE(map.index.empty());
  // Apart from the last seen step, the whole contact must come back unchanged, the stick force
  // included.
  Contact expected = original;
  expected.last_seen = 40;
  EXPECT_EQ(map.active.at(pair(1, 2)), expected);
  EXPECT_EQ(map.active.size(), 2u);
}

TEST(ContactMap, RestoreOfAnIslandTakesAllItsContactsOnly) {
  ContactMap map = six_contacts_parked(
      {{pair(0, 10), {3, 4}}, {pair(1, 11), {4, 5}}, {pair(2, 12), {5, 6}}, {pair(3, 13), {4, 4}}});
  // Island 4 is on one side or both in three of the four parkings. These three join the two
  // contacts that were not parked, which makes 5.
  restore(map, 4, 2);
  EXPECT_EQ(map.parked.size(), 1u);
  EXPECT_TRUE(map.parked.contains(pair(2, 12)));
  EXPECT_EQ(map.active.size(), 5u);
  for (const TetrahedronPair& p : {pair(0, 10), pair(1, 11), pair(3, 13)}) EXPECT_EQ(map.active.at(p).last_seen, 2);
  expect_consistent(map);
}

TEST(ContactMap, RestoreKeepsAnActiveContactOfTheSamePair) {
  ContactMap map;
  map.insert(touching(1, 2, 3));
  map.park(pair(1, 2), 10, 11);
  map.insert(touching(1, 2, 30, 0.25));  // found again while parked
  // The active contact wins over the parked copy, which is dropped together with its index
  // elements.
  restore(map, 10, 40);
  EXPECT_EQ(map.active.at(pair(1, 2)).last_seen, 30);
  EXPECT_EQ(map.active.at(pair(1, 2)).volume, 0.25);
  EXPECT_TRUE(map.parked.empty());
  EXPECT_TRUE(map.index.empty());
}

TEST(ContactMap, RestoredContactWithoutVolumeKeepsItsLastSeen) {
  ContactMap map;
  map.insert(touching(1, 2, 3, 0.0));
  map.park(pair(1, 2), 10, 11);
  restore(map, 10, 40);
  // Step 40 is not taken over, as the contact had no volume when it was parked.
  EXPECT_EQ(map.active.at(pair(1, 2)).last_seen, 3);
}

TEST(ContactMap, RestoreOfSeveralIslandsTakesAContactOfTwoOfThemOnce) {
  ContactMap map = six_contacts_parked({{pair(2, 12), {3, 4}}, {pair(0, 10), {4, 5}}, {pair(3, 13), {6, 7}}});
  // Named in descending order. The contact (0, 10) lies between two of the named islands, 4 and 5,
  // so it is reached from both but must come back once.
  const std::vector<IslandId> islands = {5, 4, 3};
  map.restore(islands, 8);
  EXPECT_EQ(active_pairs(map), (std::vector{pair(0, 10), pair(1, 11), pair(2, 12), pair(4, 14), pair(5, 15)}));
  EXPECT_EQ(map.active.at(pair(0, 10)).last_seen, 8);
  EXPECT_EQ(map.active.at(pair(1, 11)).last_seen, 1);  // never parked
  EXPECT_EQ(map.active.at(pair(2, 12)).last_seen, 8);
  EXPECT_EQ(map.parked.size(), 1u);
  expect_consistent(map);
}

TEST(ContactMap, ParkAndRemoveInOnePass) {
  ContactMap map = six_contacts_parked({});
  const Contact kept_for_later = map.active.at(pair(4, 14));
  // Given out of order; a pair both parked and removed is parked, and of two
  // parkings of one pair the first counts.
  const std::vector<Parking> parkings = {{pair(4, 14), {7, 8}}, {pair(1, 11), {2, 3}}, {pair(4, 14), {9, 9}}};
  // Pair (8, 18) has no contact and is passed over; (4, 14) is parked by the same call and must
  // not be lost.
  const std::vector<TetrahedronPair> removals = {pair(5, 15), pair(4, 14), pair(0, 10), pair(8, 18)};
  map.park_and_remove(parkings, removals);
  EXPECT_EQ(active_pairs(map), (std::vector{pair(2, 12), pair(3, 13)}));
  EXPECT_EQ(map.parked.size(), 2u);
  EXPECT_EQ(map.parked.at(pair(4, 14)), (ParkedContact{kept_for_later, {7, 8}}));
  EXPECT_EQ(map.parked.at(pair(1, 11)).islands, (std::array<IslandId, 2>{2, 3}));
  expect_consistent(map);
}

TEST(ContactMap, RemoveTetrahedronsClearsActiveAndParkedContacts) {
  ContactMap map;
  map.insert(touching(1, 2, 0));
  map.insert(touching(2, 9, 0));
  map.insert(touching(3, 4, 0));
  map.insert(touching(5, 6, 0));
  map.insert(touching(6, 7, 0));
  map.park(pair(5, 6), 20, 21);
  map.park(pair(3, 4), 21, 22);
  // Tetrahedron 2 is second in one pair and first in another, so both places must be searched. The
  // parked contact (5, 6) goes too, while (3, 4) keeps its element under the shared island 21.
  const std::vector<TetrahedronIndex> removed = {TetrahedronIndex{2}, TetrahedronIndex{5}};
  map.remove_tetrahedrons(removed);
  EXPECT_EQ(map.active.size(), 1u);
  EXPECT_TRUE(map.active.contains(pair(6, 7)));
  EXPECT_EQ(map.parked.size(), 1u);
  EXPECT_TRUE(map.parked.contains(pair(3, 4)));
  expect_consistent(map);
  restore(map, 20, 1);
  EXPECT_EQ(map.active.size(), 1u) << "the removed contact does not come back";
}

}  // namespace
}  // namespace vossic::collision::contact_map
