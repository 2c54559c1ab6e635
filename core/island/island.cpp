/*
 * Looks up islands by id, node or element and marks them for rebuilding. The tables store ids
 * rather than positions, so a lookup ends in a binary search of the island list, which has to stay
 * sorted by id. Marking just sets a flag; the list itself is left as it is.
 */
#include "core/island/island.hpp"

#include <algorithm>

#include "core/error/internal_fault.hpp"

namespace vossic::island {

std::optional<std::size_t> Islands::position(IslandId id) const {
  const auto it = std::lower_bound(islands.begin(), islands.end(), id,
                                   [](const Island& island, IslandId value) { return island.id < value; });
  if (it == islands.end() || it->id != id) return std::nullopt;
  return static_cast<std::size_t>(it - islands.begin());
}

Island* Islands::find(IslandId id) {
  const auto at = position(id);
  return at ? &islands[*at] : nullptr;
}

const Island* Islands::find(IslandId id) const {
  const auto at = position(id);
  return at ? &islands[*at] : nullptr;
}

std::optional<std::size_t> Islands::node_island(NodeIndex node) const {
  if (node.as_size() >= node_islands.size()) return std::nullopt;
  const auto& id = node_islands[node.as_size()];
  if (!id) return std::nullopt;
  // The stored id may belong to an island that is gone; the search then yields none instead of a
  // wrong position.
  return position(*id);
}

std::optional<std::size_t> Islands::tetrahedron_island(TetrahedronIndex tetrahedron) const {
  if (tetrahedron.as_size() >= tetrahedron_islands.size()) return std::nullopt;
  const auto& id = tetrahedron_islands[tetrahedron.as_size()];
  if (!id) return std::nullopt;
  return position(*id);
}

void Islands::mark_changed(IslandId id) {
  if (Island* island = find(id)) island->changed = true;
}

void Islands::mark_node_island_changed(NodeIndex node) {
  if (const auto at = node_island(node)) islands[*at].changed = true;
}

std::vector<std::size_t> Islands::piece(std::size_t at) const {
  error::ensure(at < islands.size(), "a piece is asked of a live island");
  const Island& of = islands[at];
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < islands.size(); ++i) {
    // A linear scan over all islands; the object is compared too, so a shared piece id alone is
    // not enough.
    if (islands[i].piece == of.piece && islands[i].object == of.object) positions.push_back(i);
  }
  return positions;
}

void Islands::advance_marks() {
  // Older must be copied before newer is overwritten. From marks 1 and 1, a call at next id 8
  // gives 1 and 8, and one at 12 gives 8 and 12, so ids below the older mark predate the previous
  // call.
  older_mark = newer_mark;
  newer_mark = next_id;
}

}  // namespace vossic::island
