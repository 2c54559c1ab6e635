/*
 * Checks how flagged islands are gathered into contact islands and how these become an ordered
 * queue of solve items. Grouping reads one flag per island plus the union-find roots; the queue
 * takes finished groups, adds awake islands they leave out and sorts by cost. The inputs are built
 * by hand, so no engine is involved.
 */
#include "core/island/contact_island.hpp"

#include <gtest/gtest.h>

namespace vossic::island::contact_island {
namespace {


// Ids start at 1, so the island at position i has id i + 1. Node indices run on from one island to
// the next, which keeps the islands disjoint.
Islands islands_of(std::initializer_list<std::pair<std::size_t, std::uint8_t>> sizes_and_states) {
  Islands islands;
  IslandId id = 1;
  std::uint32_t node = 0;
  for (const auto& [size, state] : sizes_and_states) {
    Island island;
    island.id = id++;
    island.piece = island.id;
    island.state = state;
    for (std::size_t i = 0; i < size; ++i) island.nodes.push_back(NodeIndex{node++});
    islands.islands.push_back(island);
  }
  return islands;
}

TetrahedronPair key(std::uint32_t a, std::uint32_t b) { return {TetrahedronIndex{a}, TetrahedronIndex{b}}; }

TEST(GroupContactIslands, FlaggedIslandsGroupByRootInOrderOfTheirLowestIsland) {
  // The roots are 1 for {1, 4} and 5 for {3, 5}. Islands 0 and 2 are unflagged and get no group.
  union_find::UnionFind sets(6);
  sets.unite(4, 1);
  sets.unite(3, 5);
  const bool flags[] = {false, true, false, true, true, true};
  const auto grouping = group_contact_islands(flags, sets);
  ASSERT_EQ(grouping.contact_islands.size(), 2u);
  EXPECT_EQ(grouping.contact_islands[0].islands, (std::vector<std::size_t>{1, 4}));
  EXPECT_EQ(grouping.contact_islands[1].islands, (std::vector<std::size_t>{3, 5}));
  const std::vector<std::optional<std::size_t>> expected{std::nullopt, 0, std::nullopt, 1, 0, 1};
  EXPECT_EQ(grouping.island_contact_islands, expected);
}

TEST(SolveQueue, AddsUncoveredAwakeIslandsAndOrdersByCost) {
  const Islands islands = islands_of({{10, STATE_AWAKE},
                                      {30, STATE_DRIVEN},
                                      {20, STATE_AWAKE},
                                      {40, STATE_ASLEEP},
                                      {20, STATE_AWAKE},
                                      {5, STATE_AWAKE}});
  ContactIsland touching;
  touching.islands = {0, 5};  // 15 nodes + 2 × 1 contact = 17
  touching.contacts = {key(0, 9)};
  // The group is passed in first but comes out last, since 17 is less than the 20 of each added
  // island.
  const auto queue = solve_queue({touching}, islands);
  ASSERT_EQ(queue.size(), 3u);
  // Islands 2 and 4 cost 20 each and keep their order; driven and asleep islands are not solved.
  EXPECT_EQ(queue[0].islands, std::vector<std::size_t>{2});
  EXPECT_EQ(queue[1].islands, std::vector<std::size_t>{4});
  EXPECT_EQ(queue[2].islands, (std::vector<std::size_t>{0, 5}));
  EXPECT_EQ(queue[2].contacts.size(), 1u);
  EXPECT_EQ(item_cost(queue[2], islands), 17u);
}

TEST(SolveQueue, NothingAwakeNothingToSolve) {
  const Islands islands = islands_of({{10, STATE_DRIVEN}, {10, STATE_ASLEEP}});
  EXPECT_TRUE(solve_queue({}, islands).empty());
}

}  // namespace
}  // namespace vossic::island::contact_island
