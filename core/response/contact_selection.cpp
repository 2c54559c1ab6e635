#include "core/response/contact_selection.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "core/island/union_find.hpp"
#include "core/parallel/for_each_chunk.hpp"
#include "core/response/projection.hpp"
#include "core/response/support.hpp"

namespace vossic::response::contact_selection {

namespace {

// Contacts not seen for more steps than this are stale.
constexpr std::int32_t stale_age = 8;

// A contact with the list positions of its two islands.
struct PlacedContact {
  TetrahedronPair key;
  std::size_t first = 0;
  std::size_t second = 0;
};

// A current contact: where it is held (valid to the end of the selection:
// parking and removals are applied only after the last use) and the slot of
// its island pair's normal sum.
struct CurrentContact {
  PlacedContact placed;
  const collision::Contact* contact = nullptr;
  std::size_t pair_sum = 0;  // none for glue
};

constexpr std::size_t kNoSum = SIZE_MAX;

// Below this many projected contacts the corrections are worked out on the
// calling thread: starting the workers would cost more than they save.
constexpr std::size_t kParallelProjections = 1024;
// Contacts one worker takes at a time.
constexpr std::size_t kProjectionsPerChunk = 256;

bool is_awake(const island::Island& island) { return island.state == island::STATE_AWAKE; }

// Steps since the contact was last seen, on the wrapping signed 32-bit counter.
std::int32_t age(std::uint32_t step, const collision::Contact& contact) {
  return static_cast<std::int32_t>(step - static_cast<std::uint32_t>(contact.last_seen));
}

bool is_driven(const island::Island& island) { return island.state == island::STATE_DRIVEN; }

// A contact between two islands neither of which is driven: awake on awake,
// or awake on asleep.
bool between_free_bodies(const island::Island& first, const island::Island& second) {
  return !is_driven(first) && !is_driven(second);
}

// Whether a solved contact's penetration is pushed out by position
// corrections. Between free bodies it always is (a sleeping side is left
// where it is): their response only damps the approach, so without it a
// resting load keeps sinking into the free body that carries it. Against a
// driven island only when the free island has no driven corner of its own,
// which holds it already.
bool projects(const island::Island& first, const island::Island& second) {
  if (between_free_bodies(first, second)) return true;
  return (is_driven(first) && !second.has_driven_node) || (is_driven(second) && !first.has_driven_node);
}

// The contact as a correction against a driven island pushes it out: along
// the island pair's volume-weighted normal `pair_sum`, by the part of its
// depth along that direction. A tetrahedron's own normal tilts where it
// crosses an inner face of the other body (a box on the floor lying across
// one of the floor's inner faces); a resting load sinks back in a little
// every substep, so corrections along tilted normals would push the body
// sideways every substep and it would creep over the floor and never sleep.
// Over the pair the tilts of neighbouring tetrahedra cancel.
// pair_sum: Σ volume × normal over the pair's current contacts, with
// contact.normal · pair_sum > 0.
projection::Request along_pair_normal(const collision::Contact& contact, const Vector3& pair_sum) {
  const Vector3 normal = pair_sum / pair_sum.length();
  return {&contact, normal, contact.depth * contact.normal.dot(normal), false};
}

// Queues the requested corrections in contact order. Each is worked out
// apart (it reads node states that no correction changes), on the workers
// when there are many, so that only adding them to their nodes stays in
// order.
void project_all(SelectionBuffers& buffers, node::Nodes& nodes, std::span<const element::Element> elements,
                 parallel::WorkerPool* pool) {
  const std::span<const projection::Request> requests = buffers.requests;
  buffers.projections.resize(requests.size());
  const std::span<projection::Projection> projections = buffers.projections;
  if (requests.size() < kParallelProjections) pool = nullptr;
  parallel::for_each_chunk(pool, requests.size(), kProjectionsPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      const projection::Request& r = requests[k];
      projections[k] = projection::projection_of(*r.contact, r.normal, r.depth, nodes, elements, r.stops_approach);
    }
  });
  for (const projection::Projection& projection : projections) {
    projection::apply(projection, nodes, &buffers.approaches);
  }
}

}  // namespace

std::pair<std::optional<std::size_t>, std::optional<std::size_t>> contact_islands(
    const TetrahedronPair& key, const island::Islands& islands) {
  return {islands.tetrahedron_island(key[0]), islands.tetrahedron_island(key[1])};
}

std::vector<island::contact_island::ContactIsland> select_contacts(std::uint32_t step, island::Islands& islands,
                                                                   node::Nodes& nodes,
                                                                   std::span<const element::Element> elements,
                                                                   collision::ContactMap& contacts,
                                                                   SelectionBuffers& buffers,
                                                                   parallel::WorkerPool* pool) {
  const std::size_t island_count = islands.islands.size();
  island::union_find::UnionFind sets(island_count);
  // Awake islands taking part in a current contact. Not a std::vector<bool>,
  // which cannot be viewed as the span of bool the grouping takes.
  const std::unique_ptr<bool[]> in_contact = std::make_unique<bool[]>(island_count);
  // Σ volume × normal per island pair, in contact order; the map only finds
  // a pair's slot.
  std::map<island::IslandPair, std::size_t> pair_slots;
  std::vector<Vector3> normal_sums;
  std::vector<TetrahedronPair> removals;
  std::vector<PlacedContact> passive;
  std::vector<CurrentContact> current;
  std::vector<std::size_t> resting_on_passive;
  buffers.requests.clear();

  const std::span<const TetrahedronPair> keys = contacts.active.keys();
  const std::span<const collision::Contact> active = contacts.active.contacts();
  // The contacts come in pair order, so runs of them share their island
  // pair: its slot is looked up once per run.
  std::optional<island::IslandPair> last_pair;
  std::size_t last_pair_slot = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const TetrahedronPair& key = keys[k];
    const collision::Contact& contact = active[k];
    const auto [a, b] = contact_islands(key, islands);
    if (!a || !b) continue;
    const island::Island& first = islands.islands[*a];
    const island::Island& second = islands.islands[*b];
    if (!is_awake(first) && !is_awake(second)) {
      passive.push_back({key, *a, *b});
      continue;
    }
    const std::int32_t unseen = age(step, contact);
    if (unseen != 0 || !(contact.volume > 0.0)) {
      // A glue bond holds while its tetrahedra still overlap, seen or not.
      if (unseen > stale_age && (!contact.is_glue() || contact.volume == 0.0)) removals.push_back(key);
      continue;
    }
    std::size_t pair_sum = kNoSum;
    if (!contact.is_glue()) {
      const island::IslandPair pair{first.id, second.id};
      if (pair != last_pair) {
        const auto [slot, inserted] = pair_slots.try_emplace(pair, normal_sums.size());
        if (inserted) normal_sums.emplace_back();
        last_pair = pair;
        last_pair_slot = slot->second;
      }
      pair_sum = last_pair_slot;
      normal_sums[pair_sum] += contact.normal * contact.volume;
    }
    if (is_awake(first)) in_contact[*a] = true;
    if (is_awake(second)) in_contact[*b] = true;
    if (is_awake(first) && is_awake(second)) {
      sets.unite(*a, *b);
    } else {
      resting_on_passive.push_back(is_awake(first) ? *a : *b);
    }
    current.push_back({{key, *a, *b}, &contact, pair_sum});
  }

  std::vector<island::IslandPair> resting_pairs;
  std::vector<collision::contact_map::Parking> parkings;
  for (const PlacedContact& placed : passive) {
    const island::Island& first = islands.islands[placed.first];
    const island::Island& second = islands.islands[placed.second];
    // A moving driven island may push what rests on it: keep solving that.
    if (first.motion_step || second.motion_step) continue;
    resting_pairs.emplace_back(first.id, second.id);
    if (first.state == island::STATE_ASLEEP || second.state == island::STATE_ASLEEP) {
      parkings.push_back({placed.key, {first.id, second.id}});
    }
  }

  island::contact_island::ContactIslandGrouping grouping =
      island::contact_island::group_contact_islands(std::span<const bool>(in_contact.get(), island_count), sets);

  for (const auto& [placed, held, pair_sum] : current) {
    const collision::Contact& contact = *held;
    std::optional<std::size_t> contact_island = grouping.island_contact_islands[placed.first];
    if (!contact_island) contact_island = grouping.island_contact_islands[placed.second];

    if (contact.is_glue()) {
      if (contact_island) grouping.contact_islands[*contact_island].contacts.push_back(placed.key);
      continue;
    }
    const island::Island& first = islands.islands[placed.first];
    const island::Island& second = islands.islands[placed.second];
    const Vector3& sum = normal_sums[pair_sum];
    // Of opposing contacts between two islands only those along the pair's
    // overall push are solved; the rest wait in the map.
    if (!(contact.normal.dot(sum) > 0.0)) continue;
    if (!contact_island) {
      removals.push_back(placed.key);
      continue;
    }
    if (projects(first, second)) {
      // Between free bodies the corrected nodes also stop approaching what
      // they were pushed out of: the body under a resting load would
      // otherwise keep a velocity into its own support that only the
      // corrections cancel, and a stack would never be calm enough to sleep.
      // Against a driven body the damping of the response suffices, and the
      // push goes along the pair's normal.
      if (between_free_bodies(first, second)) {
        buffers.requests.push_back({&contact, contact.normal, contact.depth, true});
      } else {
        buffers.requests.push_back(along_pair_normal(contact, sum));
      }
    }
    if ((contact.flags & collision::contact::STICK) != 0 || support::carries_load(contact)) {
      grouping.contact_islands[*contact_island].contacts.push_back(placed.key);
    }
  }

  project_all(buffers, nodes, elements, pool);
  buffers.approaches.remove(nodes);

  // Parked contacts lie between two islands that are not awake, so none of
  // them is current; both changes wait until the current contacts are used.
  contacts.park_and_remove(parkings, removals);
  for (std::size_t position : resting_on_passive) islands.islands[position].rests_on_passive = true;
  for (const auto& [first, second] : resting_pairs) {
    islands.resting_pairs.insert({std::min(first, second), std::max(first, second)});
  }
  return std::move(grouping.contact_islands);
}

}  // namespace vossic::response::contact_selection
