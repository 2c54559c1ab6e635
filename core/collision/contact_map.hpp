#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "core/collision/contact.hpp"
#include "core/collision/sorted_contacts.hpp"
#include "core/index/index.hpp"
#include "core/index/island_id.hpp"

namespace vossic::collision::contact_map {

// A contact parked while an island it touches sleeps, with the islands that
// held its two tetrahedra when it was parked.
struct ParkedContact {
  Contact contact;
  std::array<IslandId, 2> islands{};

  bool operator==(const ParkedContact&) const = default;
};

// A contact to park, with the islands that hold its two tetrahedra.
struct Parking {
  TetrahedronPair pair{};
  std::array<IslandId, 2> islands{};
};

// The engine's contacts across steps, keyed by tetrahedron pair. Ordered
// collections throughout: iteration in ascending pair order is relied on.
// The active contacts are walked every substep, so they sit in a sorted
// vector and change only in batches; the parked ones are touched only when
// islands fall asleep or wake, so node-based maps serve.
struct ContactMap {
  // The contacts in play.
  SortedContacts active;
  // Contacts set aside while an island they touch sleeps; they keep their
  // friction and glue state so a waking island resumes with them.
  std::map<TetrahedronPair, ParkedContact> parked;
  // For every parked entry one element per island id, so the parked contacts
  // of an island are a range of this set.
  std::set<std::pair<IslandId, TetrahedronPair>> index;

  // Puts the contact into the active map under its pair, replacing any contact
  // held for that pair. Moves every later contact: for single contacts only;
  // many go in with one active.merge.
  void insert(const Contact& contact);

  // Moves the active contact of `pair`, if there is one, to the parked map
  // with the two island ids (replacing a parked entry of the same pair) and
  // adds its two index elements. Returns whether a contact was parked. A
  // pass over the active contacts: for single contacts only; many are parked
  // with one park_and_remove.
  bool park(const TetrahedronPair& pair, IslandId first_island, IslandId second_island);

  // In one pass over the active contacts: parks those of `parkings` as park
  // does and then drops those of `removals` that are still active. Both lists
  // in any order; pointers into the active contacts end here.
  void park_and_remove(std::span<const Parking> parkings, std::span<const TetrahedronPair> removals);

  // Moves the parked contacts of the islands back to the active map, removing
  // both index elements of each. A restored contact with a non-zero (or NaN)
  // volume counts as seen at `step`. When the pair is active already, the
  // active contact stays and the parked one is dropped.
  void restore(std::span<const IslandId> islands, std::int32_t step);

  // Removes every active and parked contact whose pair names one of the
  // tetrahedra (glue contacts included).
  void remove_tetrahedrons(std::span<const TetrahedronIndex> tetrahedrons);
};

// Per tetrahedron (of `tetrahedron_count`), 1 when a glue bond of the
// contacts names it: such a tetrahedron is meant to stay inside the body it
// is glued into.
std::vector<std::uint8_t> glued_tetrahedra(std::span<const Contact> contacts, std::size_t tetrahedron_count);

}  // namespace vossic::collision::contact_map

namespace vossic::collision {
using contact_map::ContactMap;
}
