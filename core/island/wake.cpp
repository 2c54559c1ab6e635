#include "core/island/wake.hpp"

#include <vector>

#include "core/element/element.hpp"
#include "core/island/island.hpp"
#include "core/island/union_find.hpp"
#include "core/material/material.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"

namespace vossic::island {

namespace wake {

const std::vector<TetrahedronIndex>& Glue::linked(TetrahedronIndex tetrahedron) const {
  static const std::vector<TetrahedronIndex> none;
  const auto it = links.find(tetrahedron);
  return it == links.end() ? none : it->second;
}

bool Visited::visit(TetrahedronIndex tetrahedron) {
  std::uint8_t& mark = seen[tetrahedron.as_size()];
  if (mark != 0) return false;
  mark = 1;
  queue.push_back(tetrahedron);
  return true;
}

}  // namespace wake

namespace {

// Marks changed the island of every non-driven neighbour of `node` (the node
// itself included): a node that wakes or falls asleep changes how the islands
// around it must be grouped.
void mark_ring_islands(Islands& islands, const node::Nodes& nodes, NodeIndex node) {
  for (NodeIndex neighbour : nodes.neighbours[node.as_size()]) {
    if (!nodes.has(neighbour, node::DRIVEN)) islands.mark_node_island_changed(neighbour);
  }
}

}  // namespace

void Islands::wake_piece(std::size_t position, node::Nodes& nodes, wake::Visited& visited) {
  for (std::size_t at : piece(position)) {
    Island& island = islands[at];
    for (NodeIndex node : island.nodes) nodes.flags[node.as_size()] &= ~node::ASLEEP;
    for (TetrahedronIndex tetrahedron : island.tetrahedra) visited.visit(tetrahedron);
    island.changed = true;
  }
}

void Islands::fill_radius(TetrahedronIndex start, const math::Vector3& point, node::Nodes& nodes,
                          std::span<const element::Element> elements, std::span<const material::Material> materials,
                          const wake::Glue& glue, wake::Visited& visited) {
  // The whole flood uses the radius of the element it starts from.
  const double radius = materials[elements[start.as_size()].material.as_size()].wake_radius;
  const double radius_squared = radius * radius;

  std::vector<NodeIndex> woken;
  std::size_t head = visited.queue.size();
  TetrahedronIndex current = start;
  while (true) {
    const element::Element& element = elements[current.as_size()];
    bool any_inside = false;
    for (NodeIndex corner : element.nodes) {
      const Vector3 d = point - nodes.positions[corner.as_size()];
      if (!(radius_squared > (d.x * d.x + d.y * d.y) + d.z * d.z)) continue;
      any_inside = true;
      std::uint32_t& flags = nodes.flags[corner.as_size()];
      if ((flags & node::ASLEEP) != 0) {
        flags &= ~node::ASLEEP;
        woken.push_back(corner);
      }
    }
    // Glue crosses to the bonded element whatever the distance, but a driven
    // island is never flooded.
    for (TetrahedronIndex linked : glue.linked(current)) {
      const auto owner = tetrahedron_island(linked);
      if (owner && islands[*owner].state == STATE_DRIVEN) continue;
      visited.visit(linked);
    }
    if (any_inside) {
      for (const auto& neighbour : element.face_neighbours) {
        if (neighbour) visited.visit(*neighbour);
      }
    }
    if (head >= visited.queue.size()) break;
    current = visited.queue[head];
    head += 1;
  }

  for (NodeIndex node : woken) mark_ring_islands(*this, nodes, node);
}

void Islands::wake_unsupported_clusters(node::Nodes& nodes) {
  union_find::UnionFind clusters(islands.size());
  for (const auto& [first, second] : adjacent_pairs) {
    const auto a = position(first);
    const auto b = position(second);
    if (!a || !b) continue;
    if (islands[*a].state == STATE_ASLEEP && islands[*b].state == STATE_ASLEEP) clusters.unite(*a, *b);
  }
  for (const auto& [first, second] : resting_pairs) {
    const auto a = position(first);
    const auto b = position(second);
    if (a && b) clusters.unite(*a, *b);
  }

  std::vector<std::uint8_t> supported(islands.size(), 0);
  for (std::size_t i = 0; i < islands.size(); ++i) {
    if (islands[i].state != STATE_AWAKE && islands[i].has_driven_node) supported[clusters.find(i)] = 1;
  }

  for (std::size_t i = 0; i < islands.size(); ++i) {
    Island& island = islands[i];
    // Islands younger than the older mark are exempt: they were built so
    // recently that the contacts and rebuilds that give them support may not
    // have happened yet.
    if (island.state != STATE_ASLEEP || supported[clusters.find(i)] != 0 || island.id >= older_mark) continue;
    island.changed = true;
    for (NodeIndex node : island.nodes) nodes.flags[node.as_size()] &= ~node::ASLEEP;
    for (NodeIndex node : island.nodes) mark_ring_islands(*this, nodes, node);
  }
}

}  // namespace vossic::island
