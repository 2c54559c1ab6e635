#include "core/collision/sorted_contacts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/error/internal_fault.hpp"

namespace vossic::collision::sorted_contacts {
namespace {

TetrahedronPair pair(std::uint32_t a, std::uint32_t b) { return {TetrahedronIndex{a}, TetrahedronIndex{b}}; }

// A contact of (a, b) told apart by its volume.
Contact contact(std::uint32_t a, std::uint32_t b, double volume) {
  Contact c = Contact::create(TetrahedronIndex{a}, TetrahedronIndex{b});
  c.volume = volume;
  return c;
}

// Merges the contacts under their own pairs.
void merge(SortedContacts& contacts, const std::vector<Contact>& incoming, SortedContacts::OnRepeat on_repeat) {
  std::vector<TetrahedronPair> keys;
  for (const Contact& c : incoming) keys.push_back(c.tetrahedrons);
  contacts.merge(keys, incoming, on_repeat);
}

// Pairs and volumes in held order.
std::vector<std::pair<TetrahedronPair, double>> entries(const SortedContacts& contacts) {
  std::vector<std::pair<TetrahedronPair, double>> out;
  for (std::size_t k = 0; k < contacts.size(); ++k) out.emplace_back(contacts.keys()[k], contacts.contacts()[k].volume);
  return out;
}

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
    merge(contacts, c.held, SortedContacts::OnRepeat::Replace);
    merge(contacts, c.incoming, c.on_repeat);
    EXPECT_EQ(entries(contacts), c.expected) << c.name;
    for (std::size_t k = 0; k < contacts.size(); ++k) {
      EXPECT_EQ(contacts.contacts()[k].tetrahedrons, contacts.keys()[k]) << c.name;
    }
  }
}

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
  EXPECT_EQ(contacts.lower_bound(pair(2, 0)), 2u);
}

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
