#include <cstdint>
#include <vector>

#include "core/engine/engine.hpp"
#include "core/island/wake.hpp"

namespace vossic::engine {

island::wake::Glue Engine::glue() const {
  island::wake::Glue glue;
  const auto add = [&](const collision::Contact& contact) {
    if (!contact.is_glue()) return;
    const TetrahedronIndex a = contact.tetrahedrons[0];
    const TetrahedronIndex b = contact.tetrahedrons[1];
    glue.links[a].push_back(b);
    glue.links[b].push_back(a);
    glue.objects.insert(islands.node_objects[elements[a.as_size()].nodes[0].as_size()]);
    glue.objects.insert(islands.node_objects[elements[b.as_size()].nodes[0].as_size()]);
  };
  for (const collision::Contact& contact : contacts.active.contacts()) add(contact);
  for (const auto& [pair, parked] : contacts.parked) add(parked.contact);
  return glue;
}

Engine::WakeSeries Engine::wake_series() const {
  WakeSeries series{glue(), std::vector<std::uint8_t>(objects.size(), 0),
                    std::vector<std::uint8_t>(islands.islands.size(), 0)};
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    if ((nodes.flags[n] & node::ASLEEP) != 0) series.has_sleeping_node[islands.node_objects[n].as_size()] = 1;
  }
  return series;
}

void Engine::wake_node(NodeIndex node) {
  // A single wake: every object counts as having sleeping nodes.
  WakeSeries series{glue(), std::vector<std::uint8_t>(objects.size(), 1),
                    std::vector<std::uint8_t>(islands.islands.size(), 0)};
  wake_node(node, series);
}

void Engine::wake_node(NodeIndex node, WakeSeries& series) {
  const island::wake::Glue& glue = series.glue;

  // An unglued object wakes by whole pieces; glued objects and nodes without
  // an island wake by radius, so a bond does not wake a whole glued stack.
  const ObjectIndex owner = islands.node_objects[node.as_size()];
  const bool glued = glue.objects.contains(owner);
  if (const auto at = islands.node_island(node); at && objects[owner.as_size()].has(object::WAKE_WHOLE) && !glued) {
    if (series.piece_woken[*at] != 0) return;
    island::wake::Visited visited(elements.size());
    islands.wake_piece(*at, nodes, visited);
    for (std::size_t member : islands.piece(*at)) series.piece_woken[member] = 1;
    return;
  }
  if (series.has_sleeping_node[owner.as_size()] == 0 && !glued) return;
  island::wake::Visited visited(elements.size());
  const Vector3 point = nodes.positions[node.as_size()];
  for (TetrahedronIndex tetrahedron : nodes.incident_tetrahedra[node.as_size()]) {
    if (!visited.is_seen(tetrahedron)) islands.fill_radius(tetrahedron, point, nodes, elements, materials, glue, visited);
  }
}

void Engine::wake_touched(std::span<const TetrahedronPair> impacts) {
  if (impacts.empty()) return;
  const WakeSeries series = wake_series();
  const island::wake::Glue& glue = series.glue;
  const std::vector<std::uint8_t>& has_sleeping_node = series.has_sleeping_node;
  island::wake::Visited visited(elements.size());
  // A flood crosses only face neighbours and glue bonds, so in an object
  // without glue it stays inside that object; when none of the object's nodes
  // sleeps it wakes nothing, and what it marks as seen only stops later
  // floods of the same object, which would wake nothing either. Such floods
  // are skipped: with many impacts on awake bodies they were most of the
  // waking's work.
  for (const TetrahedronPair& pair : impacts) {
    const collision::Contact* contact = contacts.active.find(pair);
    if (contact == nullptr) continue;
    const Vector3 point = contact->centroid;
    for (TetrahedronIndex tetrahedron : pair) {
      const auto at = islands.tetrahedron_island(tetrahedron);
      if (!at || islands.islands[*at].state == island::STATE_DRIVEN || visited.is_seen(tetrahedron)) continue;
      const ObjectIndex object = islands.islands[*at].object;
      if (objects[object.as_size()].has(object::WAKE_WHOLE) && !glue.objects.contains(object)) {
        islands.wake_piece(*at, nodes, visited);
      } else if (has_sleeping_node[object.as_size()] != 0 || glue.objects.contains(object)) {
        islands.fill_radius(tetrahedron, point, nodes, elements, materials, glue, visited);
      }
    }
  }
}

}  // namespace vossic::engine
