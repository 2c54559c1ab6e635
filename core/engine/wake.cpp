#include "core/engine/engine.hpp"
#include "core/island/wake.hpp"

namespace vossic::engine {

void Engine::wake_node(NodeIndex node) { wake_node(node, islands.glue(contacts, elements)); }

void Engine::wake_node(NodeIndex node, const island::wake::Glue& glue) {
  island::wake::Visited visited(elements.size());

  // An unglued object wakes by whole pieces; glued objects and nodes without
  // an island wake by radius, so a bond does not wake a whole glued stack.
  const ObjectIndex owner = islands.node_objects[node.as_size()];
  if (const auto at = islands.node_island(node);
      at && objects[owner.as_size()].has(object::WAKE_WHOLE) && !glue.objects.contains(owner)) {
    islands.wake_piece(*at, nodes, visited);
    return;
  }
  const Vector3 point = nodes.positions[node.as_size()];
  for (TetrahedronIndex tetrahedron : nodes.incident_tetrahedra[node.as_size()]) {
    if (!visited.is_seen(tetrahedron)) islands.fill_radius(tetrahedron, point, nodes, elements, materials, glue, visited);
  }
}

void Engine::wake_touched(std::span<const collision::TetrahedronPair> impacts) {
  const island::wake::Glue glue = islands.glue(contacts, elements);
  island::wake::Visited visited(elements.size());
  for (const collision::TetrahedronPair& pair : impacts) {
    const auto contact = contacts.active.find(pair);
    if (contact == contacts.active.end()) continue;
    const Vector3 point = contact->second.centroid;
    for (TetrahedronIndex tetrahedron : pair) {
      const auto at = islands.tetrahedron_island(tetrahedron);
      if (!at || islands.islands[*at].state == island::STATE_DRIVEN || visited.is_seen(tetrahedron)) continue;
      const ObjectIndex object = islands.islands[*at].object;
      if (objects[object.as_size()].has(object::WAKE_WHOLE) && !glue.objects.contains(object)) {
        islands.wake_piece(*at, nodes, visited);
      } else {
        islands.fill_radius(tetrahedron, point, nodes, elements, materials, glue, visited);
      }
    }
  }
}

}  // namespace vossic::engine
