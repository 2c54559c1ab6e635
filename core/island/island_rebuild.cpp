#include "core/island/island_rebuild.hpp"

#include <algorithm>
#include <limits>

#include "core/error/internal_fault.hpp"
#include "core/island/union_find.hpp"

namespace vossic::island::island_rebuild {

namespace {

// Groups of more than this many nodes are ordered by part label so that each
// part's nodes lie together.
constexpr std::size_t kOrderedByPartAbove = 50;

std::uint8_t node_state(const node::Nodes& nodes, NodeIndex node) { return nodes.island_state(node); }

// Dissolves every changed island: its nodes wait in `pending` to be regrouped
// and its elements lose their owner. Returns the dissolved ids in ascending
// order, so later lookups can binary-search them.
std::vector<IslandId> dissolve_changed(Islands& islands) {
  std::vector<IslandId> dissolved;
  std::vector<Island> kept;
  kept.reserve(islands.islands.size());
  for (Island& island : islands.islands) {
    if (!island.changed) {
      kept.push_back(std::move(island));
      continue;
    }
    for (NodeIndex node : island.nodes) {
      islands.node_islands[node.as_size()].reset();
      islands.pending.push_back(node);
    }
    for (TetrahedronIndex tetrahedron : island.tetrahedra) islands.tetrahedron_islands[tetrahedron.as_size()].reset();
    dissolved.push_back(island.id);
  }
  islands.islands = std::move(kept);
  return dissolved;
}

// A pair that names a dissolved island describes a contact between islands
// that no longer exist: drop it before the new islands are linked.
void forget_pairs(std::set<IslandPair>& pairs, const std::vector<IslandId>& dissolved) {
  const auto named = [&](IslandId id) { return std::binary_search(dissolved.begin(), dissolved.end(), id); };
  std::erase_if(pairs, [&](const IslandPair& pair) { return named(pair.first) || named(pair.second); });
}

// The freed nodes (sorted, unique) grouped into connected pieces, largest
// first and ties by their smallest node, so new island ids follow a fixed
// order whatever order the islands were dissolved in.
std::vector<std::vector<NodeIndex>> group_pending(const std::vector<NodeIndex>& members, const node::Nodes& nodes) {
  const auto member_position = [&](NodeIndex node) -> std::optional<std::size_t> {
    const auto it = std::lower_bound(members.begin(), members.end(), node);
    if (it == members.end() || *it != node) return std::nullopt;
    return static_cast<std::size_t>(it - members.begin());
  };

  union_find::UnionFind sets(members.size());
  for (std::size_t a = 0; a < members.size(); ++a) {
    const NodeIndex node = members[a];
    const std::uint8_t state = node_state(nodes, node);
    for (NodeIndex neighbour : nodes.neighbours[node.as_size()]) {
      if (neighbour == node) continue;
      const auto b = member_position(neighbour);
      if (!b) continue;
      if (node_state(nodes, neighbour) != state) continue;
      if (state != STATE_AWAKE &&
          nodes.part_labels[node.as_size()] != nodes.part_labels[neighbour.as_size()]) {
        continue;
      }
      sets.unite(a, *b);
    }
  }

  std::vector<std::vector<NodeIndex>> groups;
  std::vector<std::optional<std::size_t>> group_of_root(members.size());
  for (std::size_t a = 0; a < members.size(); ++a) {
    const std::size_t root = sets.find(a);
    if (!group_of_root[root]) {
      group_of_root[root] = groups.size();
      groups.emplace_back();
    }
    groups[*group_of_root[root]].push_back(members[a]);
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  return groups;
}

IslandId take_id(Islands& islands) {
  error::ensure(islands.next_id != std::numeric_limits<std::uint64_t>::max(),
                "the island id counter does not overflow");
  return islands.next_id++;
}

// One new island per connected group, appended in group order.
void create_islands(Islands& islands, node::Nodes& nodes, std::vector<std::vector<NodeIndex>>& groups) {
  for (auto& group : groups) {
    if (group.size() > kOrderedByPartAbove) {
      std::sort(group.begin(), group.end(), [&](NodeIndex a, NodeIndex b) {
        const auto la = nodes.part_labels[a.as_size()];
        const auto lb = nodes.part_labels[b.as_size()];
        return la != lb ? la < lb : a < b;
      });
    }
    Island island;
    island.id = take_id(islands);
    island.piece = island.id;
    island.state = node_state(nodes, group.front());
    island.object = islands.node_objects[group.front().as_size()];
    for (NodeIndex node : group) {
      islands.node_islands[node.as_size()] = island.id;
      if (island.state == STATE_ASLEEP) nodes.velocities[node.as_size()] = Vector3{};
    }
    island.nodes = std::move(group);
    islands.islands.push_back(std::move(island));
  }
}

// Awake islands claim first: an element touching a moving node must be
// solved with it, so every unowned element of their nodes becomes theirs.
void give_elements_to_awake(Islands& islands, const node::Nodes& nodes, std::size_t first_new) {
  for (std::size_t i = first_new; i < islands.islands.size(); ++i) {
    Island& island = islands.islands[i];
    if (island.state != STATE_AWAKE) continue;
    for (NodeIndex node : island.nodes) {
      for (TetrahedronIndex tetrahedron : nodes.incident_tetrahedra[node.as_size()]) {
        auto& owner = islands.tetrahedron_islands[tetrahedron.as_size()];
        if (owner) continue;
        owner = island.id;
        island.tetrahedra.push_back(tetrahedron);
      }
    }
  }
}

// An element still unowned has only passive corners; it goes to the new
// asleep island of its lowest asleep corner, else of its lowest driven one.
void give_elements_to_passive(Islands& islands, const node::Nodes& nodes, std::span<const element::Element> elements,
                              std::size_t first_new) {
  if (first_new == islands.islands.size()) return;
  const IslandId first_new_id = islands.islands[first_new].id;

  std::vector<TetrahedronIndex> candidates;
  for (std::size_t i = first_new; i < islands.islands.size(); ++i) {
    const Island& island = islands.islands[i];
    if (island.state == STATE_AWAKE) continue;
    for (NodeIndex node : island.nodes) {
      const auto& incident = nodes.incident_tetrahedra[node.as_size()];
      candidates.insert(candidates.end(), incident.begin(), incident.end());
    }
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  const auto lowest_corner_in_new_island = [&](const element::Element& element,
                                               std::uint8_t state) -> std::optional<NodeIndex> {
    std::optional<NodeIndex> lowest;
    for (NodeIndex corner : element.nodes) {
      if (node_state(nodes, corner) != state) continue;
      const auto& id = islands.node_islands[corner.as_size()];
      if (!id || *id < first_new_id) continue;
      if (!lowest || corner < *lowest) lowest = corner;
    }
    return lowest;
  };

  for (TetrahedronIndex tetrahedron : candidates) {
    auto& owner = islands.tetrahedron_islands[tetrahedron.as_size()];
    if (owner) continue;
    const element::Element& element = elements[tetrahedron.as_size()];
    if (!std::all_of(element.nodes.begin(), element.nodes.end(),
                     [&](NodeIndex corner) { return nodes.passive(corner); })) {
      continue;
    }
    auto corner = lowest_corner_in_new_island(element, STATE_ASLEEP);
    if (!corner) corner = lowest_corner_in_new_island(element, STATE_DRIVEN);
    error::ensure(corner.has_value(), "the tetrahedron has a node of a new passive island");
    const IslandId id = *islands.node_islands[corner->as_size()];
    Island* island = islands.find(id);
    error::ensure(island != nullptr, "a new island is live");
    owner = id;
    island->tetrahedra.push_back(tetrahedron);
  }
}

// Each new island's element order, mass and the flags its elements' corners
// carry, read once here so the solver never walks the corners again.
void summarise(Islands& islands, const node::Nodes& nodes, std::span<const element::Element> elements,
               std::size_t first_new) {
  const auto corner_has = [&](const element::Element& element, std::uint32_t flag) {
    return std::any_of(element.nodes.begin(), element.nodes.end(),
                       [&](NodeIndex corner) { return (nodes.flags[corner.as_size()] & flag) != 0; });
  };
  for (std::size_t i = first_new; i < islands.islands.size(); ++i) {
    Island& island = islands.islands[i];
    std::sort(island.tetrahedra.begin(), island.tetrahedra.end());
    double mass = 0.0;
    for (TetrahedronIndex tetrahedron : island.tetrahedra) {
      const element::Element& element = elements[tetrahedron.as_size()];
      mass += element.mass;
      if (corner_has(element, node::DRIVEN)) island.has_driven_node = true;
      if (corner_has(element, node::NEVER_SLEEP)) island.has_never_sleep = true;
    }
    island.mass = mass;
    if (island.state != STATE_AWAKE) continue;
    for (NodeIndex node : island.nodes) {
      for (TetrahedronIndex tetrahedron : nodes.incident_tetrahedra[node.as_size()]) {
        if (corner_has(elements[tetrahedron.as_size()], node::ASLEEP)) {
          island.touches_sleeping = true;
          break;
        }
      }
      if (island.touches_sleeping) break;
    }
  }
}

// Islands whose nodes are mesh neighbours are adjacent; adjacent islands form
// one piece (the connected part of the body they were cut from).
void link_pieces(Islands& islands, const node::Nodes& nodes, std::size_t first_new) {
  for (std::size_t i = first_new; i < islands.islands.size(); ++i) {
    const Island& island = islands.islands[i];
    for (NodeIndex node : island.nodes) {
      for (NodeIndex neighbour : nodes.neighbours[node.as_size()]) {
        if (neighbour == node) continue;
        const auto other = islands.node_island(neighbour);
        if (!other) continue;
        const IslandId other_id = islands.islands[*other].id;
        if (other_id == island.id) continue;
        islands.adjacent_pairs.insert({std::min(island.id, other_id), std::max(island.id, other_id)});
      }
    }
  }
  union_find::UnionFind sets(islands.islands.size());
  for (const IslandPair& pair : islands.adjacent_pairs) {
    const auto a = islands.position(pair.first);
    const auto b = islands.position(pair.second);
    if (a && b) sets.unite(*a, *b);
  }
  for (std::size_t i = 0; i < islands.islands.size(); ++i) {
    islands.islands[i].piece = islands.islands[sets.find(i)].id;
  }
}

// Records the step in which a driven island's nodes first got a kinematic
// velocity: from then on it counts as moving, not as a fixed support.
void note_motion(Islands& islands, const node::Nodes& nodes, std::uint32_t step) {
  for (Island& island : islands.islands) {
    if (island.state != STATE_DRIVEN || island.motion_step) continue;
    const bool moving = std::any_of(island.nodes.begin(), island.nodes.end(), [&](NodeIndex node) {
      return (nodes.flags[node.as_size()] & node::KINEMATIC_MOTION) != 0;
    });
    if (moving) island.motion_step = step;
  }
}

}  // namespace

std::vector<IslandId> rebuild_islands(Islands& islands, node::Nodes& nodes,
                                      std::span<const element::Element> elements, std::uint32_t step) {
  islands.node_islands.resize(std::max(islands.node_islands.size(), nodes.positions.size()));
  islands.tetrahedron_islands.resize(std::max(islands.tetrahedron_islands.size(), elements.size()));

  std::vector<IslandId> dissolved = dissolve_changed(islands);
  forget_pairs(islands.adjacent_pairs, dissolved);
  forget_pairs(islands.resting_pairs, dissolved);

  std::erase_if(islands.pending,
                [&](NodeIndex node) { return (nodes.flags[node.as_size()] & node::DETACHED) != 0; });
  if (!islands.pending.empty()) {
    std::vector<NodeIndex> members = std::move(islands.pending);
    islands.pending.clear();
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());

    auto groups = group_pending(members, nodes);
    const std::size_t first_new = islands.islands.size();
    create_islands(islands, nodes, groups);
    give_elements_to_awake(islands, nodes, first_new);
    give_elements_to_passive(islands, nodes, elements, first_new);
    summarise(islands, nodes, elements, first_new);
    link_pieces(islands, nodes, first_new);
  }
  note_motion(islands, nodes, step);
  return dissolved;
}

}  // namespace vossic::island::island_rebuild
