#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/index/tetrahedron_pair.hpp"
#include "core/island/island.hpp"
#include "core/island/union_find.hpp"

namespace vossic::island::contact_island {

// Awake islands joined by contacts, solved together as one system; an awake
// island without contacts is an item of its own.
struct ContactIsland {
  std::vector<std::size_t> islands;       // island positions, ascending
  std::vector<TetrahedronPair> contacts;  // contact keys, ascending
  // Keys of contacts with an island of another item, which solves and
  // updates them; this one solves against them with that item's velocities
  // known. Ascending.
  std::vector<TetrahedronPair> foreign_contacts;
};

// The contact islands and, per island position, the contact island it joined.
struct ContactIslandGrouping {
  std::vector<ContactIsland> contact_islands;
  std::vector<std::optional<std::size_t>> island_contact_islands;
};

// Groups the flagged islands (one flag per island position) by their root in
// `sets`; contact islands come out ordered by their lowest island.
ContactIslandGrouping group_contact_islands(std::span<const bool> flags, union_find::UnionFind& sets);

// The cost of solving an item: its islands' node count + 2 × its contacts
// (its own and the foreign ones).
std::size_t item_cost(const ContactIsland& item, const Islands& islands);

// Completes the items with one item per awake island that no item names
// (driven and asleep islands are not solved) and orders them by cost
// descending, ties keeping their list order.
std::vector<ContactIsland> solve_queue(std::vector<ContactIsland> items, const Islands& islands);

}  // namespace vossic::island::contact_island
