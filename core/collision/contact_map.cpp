#include "core/collision/contact_map.hpp"

#include <optional>
#include <vector>

namespace vossic::collision::contact_map {

namespace {

// Takes the parked entry of `pair` out of the map together with its two index
// elements; none when the pair is not parked.
std::optional<ParkedContact> take_parked(ContactMap& map, const TetrahedronPair& pair) {
  const auto found = map.parked.find(pair);
  if (found == map.parked.end()) return std::nullopt;
  ParkedContact entry = std::move(found->second);
  map.parked.erase(found);
  map.index.erase({entry.islands[0], pair});
  map.index.erase({entry.islands[1], pair});
  return entry;
}

}  // namespace

void ContactMap::insert(const Contact& contact) { active.insert_or_assign(contact.tetrahedrons, contact); }

bool ContactMap::park(const TetrahedronPair& pair, IslandId first_island, IslandId second_island) {
  const auto found = active.find(pair);
  if (found == active.end()) return false;
  index.insert({first_island, pair});
  index.insert({second_island, pair});
  parked.insert_or_assign(pair, ParkedContact{found->second, {first_island, second_island}});
  active.erase(found);
  return true;
}

void ContactMap::restore(IslandId island, std::int32_t step) {
  std::vector<TetrahedronPair> pairs;
  for (auto it = index.lower_bound({island, TetrahedronPair{}}); it != index.end() && it->first == island; ++it) {
    pairs.push_back(it->second);
  }
  for (const TetrahedronPair& pair : pairs) {
    std::optional<ParkedContact> entry = take_parked(*this, pair);
    if (!entry) continue;
    if (entry->contact.volume != 0.0) entry->contact.last_seen = step;
    // try_emplace keeps a contact that became active meanwhile.
    active.try_emplace(pair, entry->contact);
  }
}

void ContactMap::remove_tetrahedrons(std::span<const TetrahedronIndex> tetrahedrons) {
  const std::set<TetrahedronIndex> removed(tetrahedrons.begin(), tetrahedrons.end());
  const auto names_removed = [&](const TetrahedronPair& pair) {
    return removed.contains(pair[0]) || removed.contains(pair[1]);
  };
  std::erase_if(active, [&](const auto& entry) { return names_removed(entry.first); });
  std::vector<TetrahedronPair> pairs;
  for (const auto& [pair, entry] : parked) {
    if (names_removed(pair)) pairs.push_back(pair);
  }
  for (const TetrahedronPair& pair : pairs) take_parked(*this, pair);
}

}  // namespace vossic::collision::contact_map
