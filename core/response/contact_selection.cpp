#include "core/response/contact_selection.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "core/error/internal_fault.hpp"
#include "core/island/union_find.hpp"
#include "core/parallel/for_each_chunk.hpp"
#include "core/response/node_groups.hpp"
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

// Below this many projected contacts the corrections are worked out and
// added on the calling thread, and below this many active contacts their
// islands are looked up there: starting the workers would cost more than
// they save.
constexpr std::size_t kParallelProjections = 1024;
constexpr std::size_t kParallelWalk = 1024;
// Contacts and nodes one worker takes at a time.
constexpr std::size_t kProjectionsPerChunk = 256;
constexpr std::size_t kContactsPerChunk = 256;
constexpr std::size_t kNodesPerChunk = 256;

using Role = SelectionBuffers::Role;
using Walked = SelectionBuffers::Walked;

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

// Whether a current contact between two awake islands joins them into one
// system even within a contact island of many islands. The pieces a body
// broke into are then solved apart, each as a small system, coupled through
// their contacts with the other piece's velocities known, as a body is to a
// sleeping one it rests on: one system of all the pieces of a shattered body
// would be large and poorly conditioned by the many contacts along its
// cracks. Glue bonds, contacts between separate bodies and within one piece
// always join.
bool always_joins(const island::Island& first, const island::Island& second, bool glue) {
  return glue || first.object != second.object || first.piece == second.piece;
}

// Contact islands of up to this many islands are solved as one system
// whatever joins them. Pieces solved apart settle more slowly (each sees the
// other's velocity of the substep before), so the few pieces of a body that
// broke in two or three stay together and rest as one body does; only a
// shattered body's many are solved apart.
constexpr std::size_t kIslandsSolvedTogether = 32;

// Two awake islands in a current contact, and whether it always joins them.
struct AwakePair {
  std::size_t first = 0;
  std::size_t second = 0;
  bool always = false;
};

// The union of the awake pairs' islands as solved: within a contact island
// of more than kIslandsSolvedTogether islands only the pairs that always
// join; elsewhere every pair, as `joined` unites them.
island::union_find::UnionFind solved_together(std::span<const AwakePair> pairs, island::union_find::UnionFind& joined) {
  std::vector<std::size_t> members(joined.size(), 0);
  for (std::size_t i = 0; i < joined.size(); ++i) members[joined.find(i)] += 1;
  const auto large = [&](std::size_t island) { return members[joined.find(island)] > kIslandsSolvedTogether; };
  if (std::ranges::none_of(pairs, [&](const AwakePair& pair) { return !pair.always && large(pair.first); })) {
    return std::move(joined);
  }
  island::union_find::UnionFind apart(joined.size());
  for (const AwakePair& pair : pairs) {
    if (pair.always || !large(pair.first)) apart.unite(pair.first, pair.second);
  }
  return apart;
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

// The role of one active contact, from the contact and its islands alone.
Walked walk(std::uint32_t step, const TetrahedronPair& key, const collision::Contact& contact,
            const island::Islands& islands) {
  Walked walked;
  const auto [a, b] = contact_islands(key, islands);
  if (!a || !b) return walked;
  walked.first = *a;
  walked.second = *b;
  walked.glue = contact.is_glue();
  if (!is_awake(islands.islands[*a]) && !is_awake(islands.islands[*b])) {
    walked.role = Role::passive;
    return walked;
  }
  const std::int32_t unseen = age(step, contact);
  if (unseen != 0 || !(contact.volume > 0.0)) {
    // A glue bond holds while its tetrahedra still overlap, seen or not.
    const bool stale = unseen > stale_age && (!contact.is_glue() || contact.volume == 0.0);
    walked.role = stale ? Role::stale : Role::waiting;
    return walked;
  }
  walked.role = Role::current;
  if (!contact.is_glue()) walked.weighted_normal = contact.normal * contact.volume;
  return walked;
}

// Every node's corrections and what they undo, from the free corners of the
// moving projections: each node adds its own in contact order, as the
// projections applied one after the other add them, so nodes are done on the
// workers side by side.
void apply_by_node(SelectionBuffers& buffers, node::Nodes& nodes, parallel::WorkerPool& pool) {
  using NodeCorner = SelectionBuffers::NodeCorner;
  const std::span<const projection::Projection> projections = buffers.projections;
  error::ensure(projections.size() <= UINT32_MAX / 8, "a corner's number fits 32 bits");
  buffers.corners.clear();
  for (std::size_t p = 0; p < projections.size(); ++p) {
    const projection::Projection& projection = projections[p];
    if (!projection.moves) continue;
    for (std::size_t k = 0; k < projection.nodes.size(); ++k) {
      if ((projection.free_corners >> k) & 1U) {
        buffers.corners.push_back({projection.nodes[k], static_cast<std::uint32_t>(p * 8 + k)});
      }
    }
  }
  node_groups::group_by_node(std::span<const NodeCorner>(buffers.corners),
                             [](const NodeCorner& corner) { return corner.node.as_size(); }, buffers.grouped_corners,
                             buffers.corner_counts);
  const std::span<const NodeCorner> grouped = buffers.grouped_corners;
  std::vector<std::size_t>& runs = buffers.node_runs;
  runs.clear();
  for (std::size_t c = 0; c < grouped.size(); ++c) {
    if (c == 0 || grouped[c].node != grouped[c - 1].node) runs.push_back(c);
  }
  runs.push_back(grouped.size());

  parallel::for_each_chunk(&pool, runs.size() - 1, kNodesPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t run = begin; run < end; ++run) {
      Vector3 reference{};
      double weight = 0.0;
      bool stops_approach = false;
      for (std::size_t c = runs[run]; c < runs[run + 1]; ++c) {
        const projection::Projection& projection = projections[grouped[c].corner / 8];
        const std::size_t k = grouped[c].corner % 8;
        projection::apply_corner(projection, k, nodes);
        if (!projection.stops_approach) continue;
        stops_approach = true;
        reference += approach::Approaches::weighted_reference(projection.references[k / 4], projection.volume);
        weight += projection.volume;
      }
      if (stops_approach) approach::Approaches::remove_from(grouped[runs[run]].node, reference, weight, nodes);
    }
  });
}

// Pushes the requested contacts out and removes from the corrected nodes the
// approach the corrections undo. Each correction is worked out apart (it
// reads node states that no correction changes), on the workers when there
// are many. Removing the approach groups its records by node; when there are
// many such records the corrections are grouped by node instead and both are
// done node by node on the workers. Without records, adding the corrections
// in one pass over them on the calling thread is faster than sorting them
// by node first.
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
  const bool records_approach = std::ranges::any_of(requests, &projection::Request::stops_approach);
  if (pool != nullptr && records_approach) {
    apply_by_node(buffers, nodes, *pool);
    return;
  }
  for (const projection::Projection& projection : projections) {
    projection::apply(projection, nodes, &buffers.approaches);
  }
  buffers.approaches.remove(nodes);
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
  std::vector<AwakePair> awake_pairs;
  buffers.requests.clear();

  const std::span<const TetrahedronPair> keys = contacts.active.keys();
  const std::span<const collision::Contact> active = contacts.active.contacts();
  // Each contact's islands and role on their own, on the workers when there
  // are many; then the walk in contact order.
  buffers.walked.resize(keys.size());
  parallel::for_each_chunk(keys.size() < kParallelWalk ? nullptr : pool, keys.size(), kContactsPerChunk,
                           [&](std::size_t begin, std::size_t end) {
                             for (std::size_t k = begin; k < end; ++k) {
                               buffers.walked[k] = walk(step, keys[k], active[k], islands);
                             }
                           });
  // The contacts come in pair order, so runs of them share their island
  // pair: its slot is looked up once per run.
  std::optional<island::IslandPair> last_pair;
  std::size_t last_pair_slot = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const TetrahedronPair& key = keys[k];
    const Walked& walked = buffers.walked[k];
    const std::size_t a = walked.first;
    const std::size_t b = walked.second;
    switch (walked.role) {
      case Role::none:
      case Role::waiting:
        continue;
      case Role::passive:
        passive.push_back({key, a, b});
        continue;
      case Role::stale:
        removals.push_back(key);
        continue;
      case Role::current:
        break;
    }
    const island::Island& first = islands.islands[a];
    const island::Island& second = islands.islands[b];
    std::size_t pair_sum = kNoSum;
    if (!walked.glue) {
      const island::IslandPair pair{first.id, second.id};
      if (pair != last_pair) {
        const auto [slot, inserted] = pair_slots.try_emplace(pair, normal_sums.size());
        if (inserted) normal_sums.emplace_back();
        last_pair = pair;
        last_pair_slot = slot->second;
      }
      pair_sum = last_pair_slot;
      normal_sums[pair_sum] += walked.weighted_normal;
    }
    if (is_awake(first)) in_contact[a] = true;
    if (is_awake(second)) in_contact[b] = true;
    if (is_awake(first) && is_awake(second)) {
      sets.unite(a, b);
      awake_pairs.push_back({a, b, always_joins(first, second, walked.glue)});
    } else {
      resting_on_passive.push_back(is_awake(first) ? a : b);
    }
    current.push_back({{key, a, b}, &active[k], pair_sum});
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

  island::union_find::UnionFind solved = solved_together(awake_pairs, sets);
  island::contact_island::ContactIslandGrouping grouping =
      island::contact_island::group_contact_islands(std::span<const bool>(in_contact.get(), island_count), solved);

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
      // A contact between pieces solved apart: the second piece's system
      // solves against it too.
      const std::optional<std::size_t> other = grouping.island_contact_islands[placed.second];
      if (other && *other != *contact_island) grouping.contact_islands[*other].foreign_contacts.push_back(placed.key);
    }
  }

  project_all(buffers, nodes, elements, pool);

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
