/*
 * Checks a container that keeps contacts in ascending order of their tetrahedron pairs, with pairs
 * and contacts in two parallel lists. The tests use a contact's volume as a label, merge sorted
 * batches into the container or erase from it, and compare the pairs and labels that remain. The
 * label shows which of two contacts for the same pair survived. Merging without a pool serves as
 * the reference for merging with one.
 */
#include "core/collision/sorted_contacts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/parallel/worker_pool.hpp"

namespace vossic::collision::sorted_contacts {
namespace {

TetrahedronPair pair(std::uint32_t a, std::uint32_t b) { return {TetrahedronIndex{a}, TetrahedronIndex{b}}; }

// A contact of (a, b) told apart by its volume.
Contact contact(std::uint32_t a, std::uint32_t b, double volume) {
  Contact c = Contact::create(TetrahedronIndex{a}, TetrahedronIndex{b});
  c.volume = volume;
  return c;
}

std::vector<TetrahedronPair> keys_of(const std::vector<Contact>& contacts) {
  std::vector<TetrahedronPair> keys;
  for (const Contact& c : contacts) keys.push_back(c.tetrahedrons);
  return keys;
}

// Merges the contacts under their own pairs.
void merge(SortedContacts& contacts, const std::vector<Contact>& incoming, SortedContacts::OnRepeat on_repeat) {
  contacts.merge(keys_of(incoming), incoming, on_repeat);
}

// Pairs and volumes in held order.
std::vector<std::pair<TetrahedronPair, double>> entries(const SortedContacts& contacts) {
  std::vector<std::pair<TetrahedronPair, double>> out;
  for (std::size_t k = 0; k < contacts.size(); ++k) out.emplace_back(contacts.keys()[k], contacts.contacts()[k].volume);
  return out;
}

// One merge scenario: `held` goes into an empty container first, then `incoming` is merged under
// `on_repeat`, and `expected` lists the pairs and volumes left in order.
struct MergeCase {
  const char* name;
  std::vector<Contact> held;
  std::vector<Contact> incoming;
  SortedContacts::OnRepeat on_repeat;
  std::vector<std::pair<TetrahedronPair, double>> expected;
};

TEST(SortedContacts, MergeKeepsPairOrderAndSettlesRepeats) {
  using enum SortedContacts::OnRepeat;
  const std::vector<MergeCase> cases = {
      {"into nothing", {}, {contact(0, 1, 1), contact(0, 2, 2)}, Replace, {{pair(0, 1), 1}, {pair(0, 2), 2}}},
      {"nothing into some", {contact(0, 1, 1)}, {}, Replace, {{pair(0, 1), 1}}},
      {"before, between and after",
       {contact(1, 2, 1), contact(3, 4, 2)},
       {contact(0, 9, 3), contact(2, 3, 4), contact(5, 6, 5)},
       Keep,
       {{pair(0, 9), 3}, {pair(1, 2), 1}, {pair(2, 3), 4}, {pair(3, 4), 2}, {pair(5, 6), 5}}},
      {"a repeat replaced",
       {contact(1, 2, 1), contact(3, 4, 2)},
       {contact(1, 2, 7), contact(2, 2, 8)},
       Replace,
       {{pair(1, 2), 7}, {pair(2, 2), 8}, {pair(3, 4), 2}}},
      {"a repeat kept",
       {contact(1, 2, 1), contact(3, 4, 2)},
       {contact(0, 1, 6), contact(3, 4, 9)},
       Keep,
       {{pair(0, 1), 6}, {pair(1, 2), 1}, {pair(3, 4), 2}}},
      {"only repeats",
       {contact(1, 2, 1), contact(3, 4, 2)},
       {contact(1, 2, 5), contact(3, 4, 6)},
       Replace,
       {{pair(1, 2), 5}, {pair(3, 4), 6}}},
  };
  for (const MergeCase& c : cases) {
    SortedContacts contacts;
    // The container is empty here, so the repeat rule has nothing to settle. The held list still
    // has to be strictly ascending, because it passes through the same merge.
    merge(contacts, c.held, SortedContacts::OnRepeat::Replace);
    merge(contacts, c.incoming, c.on_repeat);
    EXPECT_EQ(entries(contacts), c.expected) << c.name;
    // Keys and contacts are separate lists, so a merge could order the keys properly and still
    // leave a contact under the wrong one. Each contact's own pair reveals that.
    for (std::size_t k = 0; k < contacts.size(); ++k) {
      EXPECT_EQ(contacts.contacts()[k].tetrahedrons, contacts.keys()[k]) << c.name;
    }
  }
}

// Held pairs (1, 3k) for k below `held`, each contact's volume its own
// number.
SortedContacts every_third(std::uint32_t held) {
  std::vector<Contact> contacts;
  contacts.reserve(held);
  // With 9000 held, the pairs run from (1, 0) to (1, 26997) and the volumes from 0 to 8999. They
  // are never negative, so they can't be confused with those of run_of.
  for (std::uint32_t k = 0; k < held; ++k) contacts.push_back(contact(1, 3 * k, k));
  SortedContacts sorted;
  merge(sorted, contacts, SortedContacts::OnRepeat::Replace);
  return sorted;
}

// Pairs (a, first + step·j) for j below count, told apart by negative volumes.
std::vector<Contact> run_of(std::uint32_t a, std::uint32_t first, std::uint32_t step, std::uint32_t count) {
  std::vector<Contact> contacts;
  contacts.reserve(count);
  // Volumes go −1, −2, −3 and so on, so even the first one differs from the held volume 0.
  for (std::uint32_t j = 0; j < count; ++j) contacts.push_back(contact(a, first + step * j, -1.0 - j));
  return contacts;
}

// Each case runs the same two merges without a pool and then with pools of 2 and 8 workers, and
// requires equal containers. The sequential result is then checked on its own.
TEST(SortedContacts, AMergeOnSeveralThreadsEqualsTheMergeInPlace) {
  // Large enough to be merged in ranges: new pairs scattered among the held
  // ones (held repeats among them), before all of them, alone, or in one
  // dense run. A second merge of pairs after all the others follows, into the
  // lists the first one left spare.
  constexpr std::uint32_t kHeld = 9000;
  struct Case {
    const char* name;
    std::vector<Contact> incoming;
    SortedContacts::OnRepeat on_repeat;
  };
  using enum SortedContacts::OnRepeat;
  // The starting offset decides which pairs repeat. 1 + 7j is a multiple of 3 at j = 2, 5, 8 (15,
  // 36, 57), so 1200 of the 3600 pairs are already held. The single pair has second index 13501,
  // between the held 13500 and 13503. The dense run covers 12000 to 14999 and meets 1000 held
  // pairs.
  const Case cases[] = {
      {"scattered, every third a repeat replaced", run_of(1, 1, 7, 3600), Replace},
      {"scattered, repeats kept", run_of(1, 2, 7, 3600), Keep},
      {"one new pair in the middle", run_of(1, 3 * kHeld / 2 + 1, 1, 1), Replace},
      {"all before the held", run_of(0, 0, 1, 1500), Replace},
      {"a dense run in the middle", run_of(1, 12000, 1, 3000), Keep},
  };
  // The first index 3 is above the 0 and 1 used elsewhere, so this whole run belongs at the end.
  const std::vector<Contact> after_all = run_of(3, 5, 2, 2500);
  const std::vector<TetrahedronPair> after_all_keys = keys_of(after_all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TetrahedronPair> keys = keys_of(c.incoming);
    SortedContacts alone = every_third(kHeld);
    alone.merge(keys, c.incoming, c.on_repeat);
    alone.merge(after_all_keys, after_all, c.on_repeat);
    for (std::size_t workers : {2, 8}) {
      parallel::WorkerPool pool(workers);
      // A merge changes its container, so each worker count starts from a fresh one.
      SortedContacts shared = every_third(kHeld);
      shared.merge(keys, c.incoming, c.on_repeat, &pool);
      shared.merge(after_all_keys, after_all, c.on_repeat, &pool);
      EXPECT_TRUE(shared == alone) << workers << " workers";
    }
    // Equality alone would also hold if both ways made the same mistake. Sorted keys without equal
    // neighbours mean strictly ascending keys, hence no duplicate pair.
    ASSERT_TRUE(std::ranges::is_sorted(alone.keys()));
    ASSERT_EQ(std::ranges::adjacent_find(alone.keys()), alone.keys().end());
    for (std::size_t k = 0; k < alone.size(); ++k) ASSERT_EQ(alone.contacts()[k].tetrahedrons, alone.keys()[k]);
  }
}

// Keys must rise strictly: an equal neighbour within one batch is refused just like a descending
// one, since the repeat rule covers only a clash between held and incoming. The final check
// requires that a refused merge leaves nothing behind.
TEST(SortedContacts, MergeRefusesPairsOutOfOrder) {
  SortedContacts contacts;
  const std::vector<Contact> twice = {contact(0, 1, 1), contact(0, 1, 2)};
  const std::vector<Contact> descending = {contact(0, 2, 1), contact(0, 1, 2)};
  EXPECT_THROW(merge(contacts, twice, SortedContacts::OnRepeat::Replace), error::InternalFault);
  EXPECT_THROW(merge(contacts, descending, SortedContacts::OnRepeat::Replace), error::InternalFault);
  EXPECT_TRUE(contacts.empty());
}

TEST(SortedContacts, EraseIfDropsInOnePassAndKeepsTheRestInOrder) {
  SortedContacts contacts;
  merge(contacts, {contact(0, 1, 1), contact(0, 2, 2), contact(1, 2, 3), contact(2, 3, 4), contact(3, 4, 5)},
        SortedContacts::OnRepeat::Replace);
  std::vector<TetrahedronPair> asked;
  std::vector<double> moved_out;
  // The predicate gets the contact by mutable reference, so a caller can take its contents before
  // returning true. Recording each key shows that every pair is asked about once, in held order,
  // including those after a dropped one.
  const std::size_t dropped = contacts.erase_if([&](const TetrahedronPair& key, Contact& held) {
    asked.push_back(key);
    if (held.volume == 2 || held.volume == 4) {
      moved_out.push_back(held.volume);
      return true;
    }
    return false;
  });
  EXPECT_EQ(dropped, 2u);
  EXPECT_EQ(asked, (std::vector{pair(0, 1), pair(0, 2), pair(1, 2), pair(2, 3), pair(3, 4)}));
  EXPECT_EQ(moved_out, (std::vector{2.0, 4.0}));
  EXPECT_EQ(entries(contacts),
            (std::vector<std::pair<TetrahedronPair, double>>{{pair(0, 1), 1}, {pair(1, 2), 3}, {pair(3, 4), 5}}));
  EXPECT_EQ(contacts.find(pair(0, 2)), nullptr);
  ASSERT_NE(contacts.find(pair(1, 2)), nullptr);
  EXPECT_EQ(contacts.find(pair(1, 2))->volume, 3);
  // The pairs left are (0, 1), (1, 2) and (3, 4). (2, 0) is not held, so the result is the
  // position of the first pair not below it, which is 2.
  EXPECT_EQ(contacts.lower_bound(pair(2, 0)), 2u);
}

// The drop patterns vary where the kept runs lie: at the start, at the end, between two drops, or
// nowhere. Volumes 1 to 6 follow the pair order, so `kept` gives both the survivors and their
// order.
TEST(SortedContacts, EraseIfKeepsEveryRunBetweenTheDroppedOnes) {
  struct Case {
    const char* name;
    std::vector<double> dropped;  // volumes of the contacts to drop
    std::vector<double> kept;
  };
  const Case cases[] = {
      {"none", {}, {1, 2, 3, 4, 5, 6}},
      {"the first", {1}, {2, 3, 4, 5, 6}},
      {"the last", {6}, {1, 2, 3, 4, 5}},
      {"neighbours", {2, 3}, {1, 4, 5, 6}},
      {"first, middle and last", {1, 4, 6}, {2, 3, 5}},
      {"all", {1, 2, 3, 4, 5, 6}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SortedContacts contacts;
    merge(contacts,
          {contact(0, 1, 1), contact(0, 2, 2), contact(1, 2, 3), contact(2, 3, 4), contact(3, 4, 5), contact(4, 5, 6)},
          SortedContacts::OnRepeat::Replace);
    const std::size_t dropped = contacts.erase_if([&](const TetrahedronPair&, const Contact& held) {
      return std::ranges::find(c.dropped, held.volume) != c.dropped.end();
    });
    EXPECT_EQ(dropped, c.dropped.size());
    std::vector<double> kept;
    // Looking each survivor up again shows that the search still works on the closed-up lists and
    // leads to the right contact.
    for (const auto& [key, volume] : entries(contacts)) {
      kept.push_back(volume);
      ASSERT_NE(contacts.find(key), nullptr);
      EXPECT_EQ(contacts.find(key)->volume, volume);
    }
    EXPECT_EQ(kept, c.kept);
  }
}

}  // namespace
}  // namespace vossic::collision::sorted_contacts
