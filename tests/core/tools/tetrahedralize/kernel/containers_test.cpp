#include "core/tools/tetrahedralize/kernel/containers/containers.hpp"
#include "core/tools/tetrahedralize/kernel/containers/face_groups.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::tetrahedralize::containers {
namespace {

TEST(IndexHasher, HashesAreTheMixedWordSequence) {
  EXPECT_EQ(IndexHasher::hash<2>({3, 5}), 0x49c7b966c5e32b09ULL);
  EXPECT_EQ(IndexHasher::hash<2>({5, 3}), 0x0db0e8ee8be3d68dULL);
  EXPECT_EQ(IndexHasher::hash<2>({1, 2}), 0x5df6ca26f57215c2ULL);
  EXPECT_EQ(IndexHasher::hash<3>({1, 2, 3}), 0xdb9b60e5a6bece0dULL);
}

TEST(IndexTupleMap, KeepsInsertionOrderAndReportsPresentKeys) {
  IndexTupleMap<2> map;
  EXPECT_FALSE(map.insert({3, 5}));
  EXPECT_FALSE(map.insert({1, 2}));
  EXPECT_TRUE(map.insert({3, 5}));
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.entries()[0].key, (std::array<std::uint32_t, 2>{3, 5}));
  EXPECT_EQ(map.entries()[1].key, (std::array<std::uint32_t, 2>{1, 2}));
  EXPECT_TRUE(map.contains_key({1, 2}));
  EXPECT_FALSE(map.contains_key({2, 1}));
}

TEST(IndexTupleMap, InsertReplacesTheValueInPlace) {
  IndexTupleMap<3, int> map;
  EXPECT_FALSE(map.insert({1, 2, 3}, 10).has_value());
  EXPECT_FALSE(map.insert({3, 2, 1}, 20).has_value());
  EXPECT_EQ(map.insert({1, 2, 3}, 30), 10);
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.entries()[0].value, 30);
  EXPECT_EQ(*map.get({3, 2, 1}), 20);
  *map.get_mut({3, 2, 1}) = 21;
  EXPECT_EQ(map.entries()[1].value, 21);
  EXPECT_EQ(map.get({2, 1, 3}), nullptr);
}

TEST(IndexTupleMap, GetOrInsertWithMakesOnlyMissingValues) {
  IndexTupleMap<2, int> map;
  int calls = 0;
  auto make = [&] { return ++calls * 100; };
  auto [first, created] = map.get_or_insert_with({4, 7}, make);
  EXPECT_TRUE(created);
  EXPECT_EQ(*first, 100);
  *first += 1;
  auto [again, created_again] = map.get_or_insert_with({4, 7}, make);
  EXPECT_FALSE(created_again);
  EXPECT_EQ(*again, 101);
  EXPECT_EQ(calls, 1);
}

// Beyond the room of a new map the index grows; every key stays found, in
// order, and clearing (with few or many keys) leaves a map that works again.
TEST(IndexTupleMap, GrowsAndClearsWithoutLosingKeys) {
  for (const std::uint32_t count : {3u, 17u, 1000u}) {
    IndexTupleMap<3, std::uint32_t> map;
    for (int round = 0; round < 2; ++round) {
      for (std::uint32_t i = 0; i < count; ++i) map.insert({i, i * 7 % 13, i + 1}, i);
      ASSERT_EQ(map.size(), count);
      for (std::uint32_t i = 0; i < count; ++i) {
        ASSERT_NE(map.get({i, i * 7 % 13, i + 1}), nullptr) << count << " " << i;
        EXPECT_EQ(*map.get({i, i * 7 % 13, i + 1}), i);
        EXPECT_EQ(map.entries()[i].value, i);
      }
      EXPECT_FALSE(map.contains_key({count, 0, 0}));
      map.clear();
      EXPECT_TRUE(map.empty());
      for (std::uint32_t i = 0; i < count; ++i) EXPECT_FALSE(map.contains_key({i, i * 7 % 13, i + 1}));
    }
    // A few colliding keys in the grown index, cleared one slot at a time.
    for (std::uint32_t i = 0; i < 5; ++i) map.insert({i, 0, 0}, i);
    map.clear();
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_FALSE(map.contains_key({i, 0, 0}));
    map.insert({9, 9, 9}, 9);
    EXPECT_EQ(*map.get({9, 9, 9}), 9u);
  }
}

TEST(IndexSet, FlagsGrowAndClearTouchesOnlyMembers) {
  IndexSet set;
  set.add(7);
  ASSERT_EQ(set.flags().size(), 8u);
  for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(set.flags()[i], i == 7 ? 1 : 0);
  set.add(7);
  set.add(2);
  EXPECT_EQ(std::vector<std::uint32_t>(set.members().begin(), set.members().end()), (std::vector<std::uint32_t>{7, 2}));
  EXPECT_FALSE(set.contains(100));
  set.clear();
  EXPECT_FALSE(set.contains(7));
  EXPECT_EQ(set.flags().size(), 8u);
  set.add(7);
  EXPECT_EQ(std::vector<std::uint32_t>(set.members().begin(), set.members().end()), (std::vector<std::uint32_t>{7}));
}

// A set started again is empty but knows its former members until it is
// cleared; a former member added again is a member once more. The members'
// row outgrows its first room.
TEST(IndexSet, StartedAgainRemembersTheEarlierMembersUntilCleared) {
  IndexSet set;
  for (std::uint32_t i = 1; i <= 100; ++i) set.add(i);
  set.start_again();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_FALSE(set.contains(5));
  EXPECT_TRUE(set.held_before(5));
  EXPECT_FALSE(set.held_before(0));
  EXPECT_FALSE(set.held_before(1000));
  set.add(5);
  set.add(200);
  EXPECT_TRUE(set.contains(5));
  EXPECT_EQ(std::vector<std::uint32_t>(set.members().begin(), set.members().end()), (std::vector<std::uint32_t>{5, 200}));
  // Starting again forgets the members before the last start.
  set.start_again();
  EXPECT_FALSE(set.held_before(6));
  EXPECT_TRUE(set.held_before(200));
  set.clear();
  for (std::uint32_t i = 0; i < set.flags().size(); ++i) EXPECT_EQ(set.flags()[i], 0) << i;
}

// GCC 12 at -O3 follows row(4) past the fault that ends it and reports the
// fourth row as out of bounds; the call never gets there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
TEST(Table, RowsAreOneBasedAndCheckTheirNumber) {
  Table<int> table(3);
  table.push(1, 5);
  table.push(3, 6);
  table.push(3, 7);
  EXPECT_EQ(std::vector<int>(table.row(3).begin(), table.row(3).end()), (std::vector<int>{6, 7}));
  EXPECT_TRUE(table.row(2).empty());
  EXPECT_THROW(table.push(0, 1), error::InternalFault);
  EXPECT_THROW(table.row(4), error::InternalFault);
}
#pragma GCC diagnostic pop

// Two tetrahedra on face {1, 2, 3}, a third one also on it (a face no valid
// mesh has, kept in list order), one that repeats corner 5 and so holds face
// {1, 5, 6} twice, and faces no other tetrahedron has.
TEST(FaceGroups, EqualFacesComeTogetherInListOrder) {
  const std::vector<std::array<std::uint32_t, 4>> tetrahedra{{1, 2, 3, 4}, {3, 2, 1, 7}, {5, 6, 1, 5}, {2, 1, 3, 8}};
  std::vector<std::vector<std::array<std::uint32_t, 2>>> shared;
  std::size_t single = 0;
  face_groups::for_each_face_group(
      tetrahedra.size(), 8, [&](std::size_t i) -> const std::array<std::uint32_t, 4>& { return tetrahedra[i]; },
      [&](std::span<const face_groups::FaceSlot> group) {
        if (group.size() == 1) {
          ++single;
          return;
        }
        std::vector<std::array<std::uint32_t, 2>> slots;
        for (const auto& slot : group) slots.push_back({slot.tetrahedron, slot.face});
        shared.push_back(slots);
      });
  using Slots = std::vector<std::array<std::uint32_t, 2>>;
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_EQ(shared[0], (Slots{{0, 3}, {1, 3}, {3, 3}}));
  EXPECT_EQ(shared[1], (Slots{{2, 0}, {2, 3}}));
  EXPECT_EQ(single, 3u * 3u + 2u);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::containers
