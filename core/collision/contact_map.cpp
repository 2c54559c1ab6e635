/*
 * Moves contacts between the active list and the parked map as islands fall asleep, wake or lose
 * tetrahedra. Parking copies a contact into the parked map and files its pair in the index under
 * both island ids; restoring follows the index from an island back to its pairs. Parked entries
 * leave through one helper, which clears map and index together. Changes to the active contacts go
 * through batch merges or a single erasing pass.
 */
#include "core/collision/contact_map.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/error/internal_fault.hpp"

namespace vossic::collision::contact_map {

namespace {

// Takes the parked entry of `pair` out of the map together with its two index
// elements; none when the pair is not parked.
std::optional<ParkedContact> take_parked(ContactMap& map, const TetrahedronPair& pair) {
  const auto found = map.parked.find(pair);
  if (found == map.parked.end()) return std::nullopt;
  ParkedContact entry = std::move(found->second);
  // The pair is read again after this erase, so callers must pass their own copy, not a reference
  // to the key inside the map. When both islands are the same, the index holds one element and the
  // second index erase finds nothing.
  map.parked.erase(found);
  map.index.erase({entry.islands[0], pair});
  map.index.erase({entry.islands[1], pair});
  return entry;
}

}  // namespace

void ContactMap::insert(const Contact& contact) {
  active.merge(std::span(&contact.tetrahedrons, 1), std::span(&contact, 1), SortedContacts::OnRepeat::Replace);
}

bool ContactMap::park(const TetrahedronPair& pair, IslandId first_island, IslandId second_island) {
  // Asked before the pass, which takes the contact out of the active list.
  const bool held = active.contains(pair);
  const Parking parking{pair, {first_island, second_island}};
  park_and_remove(std::span(&parking, 1), {});
  return held;
}

void ContactMap::park_and_remove(std::span<const Parking> parkings, std::span<const TetrahedronPair> removals) {
  if (parkings.empty() && removals.empty()) return;
  // Sorted to walk along the active pairs; stable, so of two parkings of one
  // pair the first given parks it, as with one park after the other.
  std::vector<Parking> parks(parkings.begin(), parkings.end());
  std::ranges::stable_sort(parks, {}, &Parking::pair);
  std::vector<TetrahedronPair> drops(removals.begin(), removals.end());
  std::ranges::sort(drops);
  std::size_t next_park = 0;
  std::size_t next_drop = 0;
  // Both cursors only move forward, which relies on the pairs being visited in ascending order.
  // Parking is tested first, so it wins over a removal of the same pair. With (1,2), (1,5), (3,4)
  // active, parking (1,5) and removals (1,5), (3,4), the first stays, the second is parked and the
  // third is dropped.
  active.erase_if([&](const TetrahedronPair& pair, Contact& contact) {
    while (next_park < parks.size() && parks[next_park].pair < pair) ++next_park;
    if (next_park < parks.size() && parks[next_park].pair == pair) {
      const std::array<IslandId, 2>& islands = parks[next_park].islands;
      index.insert({islands[0], pair});
      index.insert({islands[1], pair});
      parked.insert_or_assign(pair, ParkedContact{contact, islands});
      return true;
    }
    while (next_drop < drops.size() && drops[next_drop] < pair) ++next_drop;
    return next_drop < drops.size() && drops[next_drop] == pair;
  });
}

void ContactMap::restore(std::span<const IslandId> islands, std::int32_t step) {
  // A contact parked under two of the islands is listed twice.
  std::vector<TetrahedronPair> pairs;
  for (IslandId island : islands) {
    // The default pair serves as the lower end of the island's range, so it must not sort after
    // any parked pair.
    for (auto it = index.lower_bound({island, TetrahedronPair{}}); it != index.end() && it->first == island; ++it) {
      // Only collected here, because taking an entry out erases index elements this loop is
      // walking over.
      pairs.push_back(it->second);
    }
  }
  std::ranges::sort(pairs);
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  std::vector<TetrahedronPair> keys;
  std::vector<Contact> restored;
  for (const TetrahedronPair& pair : pairs) {
    std::optional<ParkedContact> entry = take_parked(*this, pair);
    if (!entry) continue;
    if (entry->contact.volume != 0.0) entry->contact.last_seen = step;
    keys.push_back(pair);
    restored.push_back(entry->contact);
  }
  // Keep: a contact that became active meanwhile stays.
  active.merge(keys, restored, SortedContacts::OnRepeat::Keep);
}

void ContactMap::remove_tetrahedrons(std::span<const TetrahedronIndex> tetrahedrons) {
  const std::set<TetrahedronIndex> removed(tetrahedrons.begin(), tetrahedrons.end());
  const auto names_removed = [&](const TetrahedronPair& pair) {
    return removed.contains(pair[0]) || removed.contains(pair[1]);
  };
  active.erase_if([&](const TetrahedronPair& pair, const Contact&) { return names_removed(pair); });
  // Gathered first, since erasing during the range loop would invalidate its iterator.
  std::vector<TetrahedronPair> pairs;
  for (const auto& [pair, entry] : parked) {
    if (names_removed(pair)) pairs.push_back(pair);
  }
  for (const TetrahedronPair& pair : pairs) take_parked(*this, pair);
}

std::vector<std::uint8_t> glued_tetrahedra(std::span<const Contact> contacts, std::size_t tetrahedron_count) {
  // For example, four tetrahedra and one glue contact on 1 and 3 give 0, 1, 0, 1.
  std::vector<std::uint8_t> glued(tetrahedron_count, 0);
  for (const Contact& contact : contacts) {
    if (!contact.is_glue()) continue;
    for (TetrahedronIndex t : contact.tetrahedrons) {
      error::ensure(t.as_size() < glued.size(), "a contact names existing tetrahedra");
      glued[t.as_size()] = 1;
    }
  }
  return glued;
}

}  // namespace vossic::collision::contact_map
