/*
 * Turns awake islands into the solver's work list. Grouping gathers flagged islands that share a
 * union-find root and leaves both contact lists empty; the queue step then adds the awake islands
 * still uncovered and sorts by cost. The contact lists have to be filled in between, because the
 * cost counts them. Items name islands by list position, so the island list must keep its order
 * throughout.
 */
#include "core/island/contact_island.hpp"

#include <algorithm>

#include "core/error/internal_fault.hpp"

namespace vossic::island::contact_island {

ContactIslandGrouping group_contact_islands(std::span<const bool> flags, union_find::UnionFind& sets) {
  ContactIslandGrouping grouping;
  grouping.island_contact_islands.assign(flags.size(), std::nullopt);
  std::vector<std::optional<std::size_t>> of_root(flags.size());
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (!flags[i]) continue;
    const std::size_t root = sets.find(i);
    error::ensure(root < of_root.size(), "a contact island root is an island");
    // A group is numbered when its first flagged member is met, not by its root, which may itself
    // be unflagged. With 0, 2 and 3 flagged and 3 the root of 0, island 0 opens group 0, 2 opens
    // group 1 and 3 joins group 0.
    if (!of_root[root]) {
      of_root[root] = grouping.contact_islands.size();
      grouping.contact_islands.emplace_back();
    }
    grouping.contact_islands[*of_root[root]].islands.push_back(i);
    grouping.island_contact_islands[i] = of_root[root];
  }
  return grouping;
}

std::size_t item_cost(const ContactIsland& item, const Islands& islands) {
  std::size_t nodes = 0;
  for (std::size_t position : item.islands) nodes += islands.islands[position].nodes.size();
  return nodes + 2 * (item.contacts.size() + item.foreign_contacts.size());
}

std::vector<ContactIsland> solve_queue(std::vector<ContactIsland> items, const Islands& islands) {
  std::vector<bool> covered(islands.islands.size(), false);
  for (const ContactIsland& item : items) {
    for (std::size_t position : item.islands) covered.at(position) = true;
  }
  for (std::size_t j = 0; j < islands.islands.size(); ++j) {
    if (covered[j] || islands.islands[j].state != STATE_AWAKE) continue;
    ContactIsland item;
    item.islands.push_back(j);
    items.push_back(std::move(item));
  }
  if (items.size() >= 2) {
    std::vector<std::size_t> costs;
    costs.reserve(items.size());
    // Costs are read before the items are moved from, and sorting indices avoids recounting nodes
    // in each comparison.
    for (const ContactIsland& item : items) costs.push_back(item_cost(item, islands));
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return costs[a] > costs[b]; });
    std::vector<ContactIsland> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order) sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
  }
  return items;
}

}  // namespace vossic::island::contact_island
