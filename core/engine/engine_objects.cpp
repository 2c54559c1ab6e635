/*
 * Adds objects to the engine and takes them out of the simulation or back into it. An object's
 * nodes and tetrahedra are appended to engine-wide arrays and the object keeps their indices, so
 * adding one turns local indices into global ones. Nodes that enter, by adding or enabling, get
 * part labels and are queued for the islands; nodes that leave are flagged as detached and the
 * object's contacts are dropped. Records stay in place when disabled or removed, so other object
 * indices remain valid.
 */
#include <algorithm>

#include "core/engine/engine.hpp"
#include "core/error/internal_fault.hpp"
#include "core/island/graph_partition.hpp"

namespace vossic::engine {

namespace {

// The object's tetrahedra in local vertex indices (positions in its node
// list, which is ascending).
std::vector<std::array<std::uint32_t, 4>> local_tetrahedra(const object::Object& object,
                                                           const std::vector<element::Element>& elements) {
  std::vector<std::array<std::uint32_t, 4>> local;
  local.reserve(object.tetrahedra.size());
  for (TetrahedronIndex tetrahedron : object.tetrahedra) {
    std::array<std::uint32_t, 4> corners{};
    const auto& nodes = elements[tetrahedron.as_size()].nodes;
    for (std::size_t c = 0; c < 4; ++c) {
      // The binary search relies on the ascending node list: with nodes 10, 11, 14 and 15, corner
      // 14 becomes local index 2.
      const auto it = std::lower_bound(object.nodes.begin(), object.nodes.end(), nodes[c]);
      error::ensure(it != object.nodes.end() && *it == nodes[c], "a tetrahedron's nodes belong to its object");
      corners[c] = static_cast<std::uint32_t>(it - object.nodes.begin());
    }
    local.push_back(corners);
  }
  return local;
}

}  // namespace

ObjectIndex Engine::add_object(std::span<const Vector3> positions,
                               std::span<const std::array<std::uint32_t, 4>> tetrahedra,
                               std::span<const MaterialIndex> tetrahedron_materials,
                               std::span<const mesh::face_neighbours::FaceNeighbours> face_neighbours) {
  // Read before anything is appended, because it is the offset for local tetrahedron numbers: with
  // 100 elements stored, face neighbour 3 becomes 103.
  const auto first_element = static_cast<std::uint32_t>(elements.size());
  const ObjectIndex index{static_cast<std::uint32_t>(objects.size())};
  error::ensure(tetrahedron_materials.size() == tetrahedra.size() && face_neighbours.size() == tetrahedra.size(),
                "an object has one material and one neighbour entry per tetrahedron");

  object::Object object;
  object.nodes.reserve(positions.size());
  for (const Vector3& position : positions) object.nodes.push_back(nodes.push(position));

  for (std::size_t k = 0; k < tetrahedra.size(); ++k) {
    std::array<NodeIndex, 4> corners{};
    for (std::size_t c = 0; c < 4; ++c) {
      const std::uint32_t local = tetrahedra[k][c];
      error::ensure(local < object.nodes.size(), "a tetrahedron's vertex index is below the vertex count");
      corners[c] = object.nodes[local];
    }
    std::array<std::optional<TetrahedronIndex>, 4> neighbours{};
    for (std::size_t f = 0; f < 4; ++f) {
      if (face_neighbours[k][f]) neighbours[f] = TetrahedronIndex{face_neighbours[k][f]->value + first_element};
    }
    const TetrahedronIndex id{first_element + static_cast<std::uint32_t>(k)};
    const MaterialIndex material = tetrahedron_materials[k];
    error::ensure(material.as_size() < materials.size(), "a tetrahedron's material exists");
    const element::Element element = element::Element::create(
        id, corners, neighbours, material, nodes.corner_rest_positions(corners), materials[material.as_size()].density);
    nodes.attach(id, element);
    elements.push_back(element);
    object.tetrahedra.push_back(id);
  }

  // The input corners are already positions in the node list, so they need no conversion as in
  // attach.
  const auto labels = island::graph_partition::partition_nodes(static_cast<std::uint32_t>(object.nodes.size()),
                                                               tetrahedra);
  // Needs every element of the object stored first, because neighbours and toughness are worked
  // out from the element array.
  for (std::size_t i = 0; i < object.nodes.size(); ++i) {
    const NodeIndex node = object.nodes[i];
    nodes.rebuild_neighbours(node, elements);
    nodes.update_toughness(node, elements, materials);
    nodes.part_labels[node.as_size()] = labels[i];
  }
  // A separate pass, since the toughness of all corners is known only after the loop above. One
  // corner that is not unbreakable is enough to flag the element.
  for (TetrahedronIndex tetrahedron : object.tetrahedra) {
    element::Element& element = elements[tetrahedron.as_size()];
    const bool breakable = std::any_of(element.nodes.begin(), element.nodes.end(), [&](NodeIndex corner) {
      return nodes.toughness[corner.as_size()] != material::UNBREAKABLE_TOUGHNESS;
    });
    if (breakable) element.flags |= element::BREAKABLE;
  }

  object.flags = object::NEW_OBJECT_FLAGS;
  objects.push_back(std::move(object));
  queue_object_nodes(index);
  return index;
}

// Records the owner of each node and puts the node on the islands' pending list. The owner table
// grows on demand, from 5 entries to 10 when node 9 arrives.
void Engine::queue_object_nodes(ObjectIndex index) {
  const object::Object& object = objects[index.as_size()];
  for (NodeIndex node : object.nodes) {
    if (islands.node_objects.size() <= node.as_size()) islands.node_objects.resize(node.as_size() + 1);
    islands.node_objects[node.as_size()] = index;
    islands.pending.push_back(node);
  }
}

Result<void> Engine::set_object_disabled(ObjectIndex index, bool disabled) {
  if (index.as_size() >= objects.size() || objects[index.as_size()].has(object::REMOVED)) {
    return std::unexpected(Error(ErrorKind::UnknownObject));
  }
  object::Object& object = objects[index.as_size()];
  // A repeated request stops here, so an enabled object's nodes are not queued a second time.
  if (object.has(object::DISABLED) == disabled) return {};
  if (disabled) {
    object.flags |= object::DISABLED;
    detach(index);
  } else {
    attach(index);
  }
  return {};
}

// Marks the nodes' islands changed, flags the nodes and drops the object's contacts. Kinematic
// motion is cleared too, and attach does not bring it back.
void Engine::detach(ObjectIndex index) {
  const object::Object& object = objects[index.as_size()];
  for (NodeIndex node : object.nodes) {
    islands.mark_node_island_changed(node);
    nodes.flags[node.as_size()] |= node::DETACHED;
    nodes.flags[node.as_size()] &= ~node::KINEMATIC_MOTION;
  }
  contacts.remove_tetrahedrons(object.tetrahedra);
}

void Engine::remove_object(ObjectIndex index) {
  object::Object& record = objects[index.as_size()];
  // A disabled object was already detached when it was disabled.
  if (!record.has(object::DISABLED)) detach(index);
  record.flags |= object::REMOVED;
}

// Part labels are computed afresh from the object's current tetrahedra, whose global corners first
// have to become local ones.
void Engine::attach(ObjectIndex index) {
  object::Object& object = objects[index.as_size()];
  object.flags &= ~object::DISABLED;
  const auto local = local_tetrahedra(object, elements);
  const auto labels =
      island::graph_partition::partition_nodes(static_cast<std::uint32_t>(object.nodes.size()), local);
  for (std::size_t i = 0; i < object.nodes.size(); ++i) {
    const NodeIndex node = object.nodes[i];
    nodes.flags[node.as_size()] &= ~node::DETACHED;
    nodes.part_labels[node.as_size()] = labels[i];
  }
  queue_object_nodes(index);
}

// Also reaches the islands of the nodes that share a tetrahedron with this one; a corner shared by
// several tetrahedra is simply marked again.
void Engine::mark_ring_dirty(NodeIndex node) {
  islands.mark_node_island_changed(node);
  for (TetrahedronIndex tetrahedron : nodes.incident_tetrahedra[node.as_size()]) {
    for (NodeIndex corner : elements[tetrahedron.as_size()].nodes) islands.mark_node_island_changed(corner);
  }
}

}  // namespace vossic::engine
