/*
 * Finds which tetrahedra around a node hang together through faces and gives further pieces their
 * own copy of the node. Positions in the incident list are united along face links, the resulting
 * roots become dense group numbers, and the groups after the first are moved to clones. The
 * grouping is complete before the first move, since moving a tetrahedron resets and rebuilds face
 * links.
 */
#include "core/fracture/fan_split.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "core/error/internal_fault.hpp"
#include "core/fracture/node_split.hpp"
#include "core/island/union_find.hpp"

namespace vossic::fracture::fan_split {

namespace {

std::uint32_t root_of(std::span<const std::uint32_t> parents, std::uint32_t position) {
  // A chain longer than the array can only be a cycle.
  for (std::size_t walked = 0; walked <= parents.size(); ++walked) {
    error::ensure(position < parents.size(), "a union-find parent lies in its array");
    const std::uint32_t parent = parents[position];
    if (parent == position) return position;
    position = parent;
  }
  error::fault("a union-find parent chain ends at a root");
}

}  // namespace

std::vector<std::uint32_t> fan_components(std::span<const std::uint32_t> parents) {
  std::vector<std::uint32_t> components(parents.size());
  std::map<std::uint32_t, std::uint32_t> number_of_root;
  for (std::uint32_t i = 0; i < parents.size(); ++i) {
    const std::uint32_t root = root_of(parents, i);
    // size() is read before the insertion, so a new root gets the count of roots seen earlier and
    // a known root keeps its number. Parents {1, 1, 2, 1} give components 0, 0, 1, 0.
    const auto entry =
        number_of_root.try_emplace(root, static_cast<std::uint32_t>(number_of_root.size())).first;
    components[i] = entry->second;
  }
  return components;
}

void split_disconnected_fans(const SplitContext& context, NodeIndex u, SplitLog& log) {
  error::ensure(u.as_size() < context.nodes.size(), "a node index lies inside the node arrays");
  // A copy, because move_tetrahedron erases from u's incident list while the groups are still
  // being walked.
  const std::vector<TetrahedronIndex> fan = context.nodes.incident_tetrahedra[u.as_size()];

  island::union_find::UnionFind sets(fan.size());
  for (std::size_t i = 0; i < fan.size(); ++i) {
    error::ensure(fan[i].as_size() < context.elements.size(), "an incident element exists");
    for (const std::optional<TetrahedronIndex>& link : context.elements[fan[i].as_size()].face_neighbours) {
      if (!link) continue;
      const auto j = std::find(fan.begin(), fan.end(), *link);
      if (j != fan.end()) sets.unite(i, static_cast<std::size_t>(j - fan.begin()));
    }
  }
  std::vector<std::uint32_t> roots(fan.size());
  for (std::size_t i = 0; i < fan.size(); ++i) roots[i] = static_cast<std::uint32_t>(sets.find(i));
  const std::vector<std::uint32_t> components = fan_components(roots);

  // Numbers run from 0 without gaps, so the largest is 0 for a single group and nothing is split;
  // an empty fan takes the same exit.
  const std::uint32_t last = components.empty() ? 0 : *std::max_element(components.begin(), components.end());
  if (last == 0) return;
  log.changed_tetrahedra.insert(log.changed_tetrahedra.end(), fan.begin(), fan.end());
  for (std::uint32_t group = 1; group <= last; ++group) {
    const std::optional<NodeIndex> clone = node_split::clone_node(context, u);
    if (!clone) continue;
    log.clone_pairs.emplace_back(u, *clone);
    for (std::size_t i = 0; i < fan.size(); ++i) {
      if (components[i] == group) node_split::move_tetrahedron(context, fan[i], u, *clone, log);
    }
  }
}

}  // namespace vossic::fracture::fan_split
