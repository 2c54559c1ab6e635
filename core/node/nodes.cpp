/*
 * Maintains the parallel per-node arrays: nodes are appended, elements are attached to them, and
 * derived values are recomputed from the incident lists. Those lists drive both the neighbour and
 * the toughness updates, so elements must be attached before either update can reflect them. The
 * caller passes in elements and materials, and indices are checked against the array sizes before
 * use.
 */
#include "core/node/nodes.hpp"

#include <algorithm>
#include <limits>

#include "core/error/internal_fault.hpp"

namespace vossic::node {
namespace {

// Picks the four entries of one array for an element's corners.
element::Corners gather(const std::vector<Vector3>& values, const std::array<NodeIndex, 4>& corners) {
  element::Corners out;
  for (std::size_t i = 0; i < 4; ++i) {
    error::ensure(corners[i].as_size() < values.size(), "a node index lies inside the node arrays");
    out[i] = values[corners[i].as_size()];
  }
  return out;
}

// Returns a reference into the caller's elements, so it lasts only as long as their storage.
const element::Element& element_at(std::span<const element::Element> elements, TetrahedronIndex t) {
  error::ensure(t.as_size() < elements.size(), "an incident element exists");
  return elements[t.as_size()];
}

}  // namespace

NodeIndex Nodes::push(Vector3 position) {
  const std::size_t count = size();
  // The count before the append becomes the new index, so the largest index handed out is one
  // below the 32-bit maximum.
  error::ensure(count < std::numeric_limits<std::uint32_t>::max(), "the node count fits in 32 bits");
  const NodeIndex node(static_cast<std::uint32_t>(count));
  // Every array must receive exactly one entry here; an array added to Nodes needs its own append,
  // or its indices stop matching the others.
  rest_positions.push_back(position);
  positions.push_back(position);
  previous_positions.push_back(position);
  velocities.push_back({});
  forces.push_back({});
  masses.push_back(0.0);
  flags.push_back(0);
  incident_tetrahedra.emplace_back();
  // A list holding just the node is also what rebuild_neighbours produces for a node without
  // elements.
  neighbours.push_back({node});
  system_rows.push_back(std::nullopt);
  corrections.push_back({});
  correction_weights.push_back(0.0);
  part_labels.push_back(0);
  toughness.push_back(material::UNBREAKABLE_TOUGHNESS);
  governing_materials.push_back(std::nullopt);
  separations.push_back(0.0);
  crack_normals.push_back({0.0, 1.0, 0.0});
  carried_tensors.push_back({});
  return node;
}

void Nodes::rebuild_neighbours(NodeIndex node, std::span<const element::Element> elements) {
  const std::size_t n = node.as_size();
  error::ensure(n < size(), "a node index lies inside the node arrays");
  flags[n] &= ~NEIGHBOURS_DIRTY;
  // Linear search keeps first-appearance order; the lists are short.
  std::vector<NodeIndex> list{node};
  // For node 7 with elements {5, 7, 8, 9} and {7, 5, 8, 10}, the list grows from 7 to 7, 5, 8, 9,
  // 10.
  for (TetrahedronIndex t : incident_tetrahedra[n]) {
    for (NodeIndex corner : element_at(elements, t).nodes) {
      if (std::find(list.begin(), list.end(), corner) == list.end()) list.push_back(corner);
    }
  }
  neighbours[n] = std::move(list);
}

void Nodes::update_toughness(NodeIndex node, std::span<const element::Element> elements,
                             std::span<const Material> materials) {
  const std::size_t n = node.as_size();
  error::ensure(n < size(), "a node index lies inside the node arrays");
  const std::vector<TetrahedronIndex>& incident = incident_tetrahedra[n];
  // Without elements there is no first material to start from, so the node returns to the state
  // push gave it.
  if (incident.empty()) {
    toughness[n] = material::UNBREAKABLE_TOUGHNESS;
    governing_materials[n] = std::nullopt;
    return;
  }
  // Hands back a pointer so that the candidate can be switched to another material in the loop.
  auto material_of = [&](TetrahedronIndex t) -> std::pair<MaterialIndex, const Material*> {
    const MaterialIndex m = element_at(elements, t).material;
    error::ensure(m.as_size() < materials.size(), "an element's material exists");
    return {m, &materials[m.as_size()]};
  };

  auto [candidate, candidate_material] = material_of(incident.front());
  // Minimum and candidate are tracked separately and may come from different materials: toughness
  // 10 with 1 split and toughness 30 with 4 splits give a toughness of 10 governed by the second.
  double minimum = std::min(candidate_material->toughness, material::UNBREAKABLE_TOUGHNESS);
  for (std::size_t i = 1; i < incident.size(); ++i) {
    const auto [index, material] = material_of(incident[i]);
    minimum = std::min(minimum, material->toughness);
    // Strictly greater only, so the earliest of equal budgets stays.
    if (material->splits_per_step > candidate_material->splits_per_step) {
      candidate = index;
      candidate_material = material;
    }
  }
  toughness[n] = minimum;
  governing_materials[n] = candidate;
}

// Leaves neighbours, toughness and governing material untouched; the caller refreshes them with
// rebuild_neighbours and update_toughness.
void Nodes::attach(TetrahedronIndex tetrahedron, const element::Element& element) {
  const double quarter = element.mass * 0.25;
  for (NodeIndex corner : element.nodes) {
    const std::size_t n = corner.as_size();
    error::ensure(n < size(), "a node index lies inside the node arrays");
    std::vector<TetrahedronIndex>& incident = incident_tetrahedra[n];
    if (std::find(incident.begin(), incident.end(), tetrahedron) == incident.end()) {
      incident.push_back(tetrahedron);
    }
    // Stays outside the duplicate test: an element naming a node at two corners is listed there
    // once but gives it two quarters, so its whole mass is still distributed.
    masses[n] += quarter;
  }
}

element::Corners Nodes::corner_positions(const std::array<NodeIndex, 4>& corners) const {
  return gather(positions, corners);
}

element::Corners Nodes::corner_rest_positions(const std::array<NodeIndex, 4>& corners) const {
  return gather(rest_positions, corners);
}

element::Corners Nodes::corner_velocities(const std::array<NodeIndex, 4>& corners) const {
  return gather(velocities, corners);
}

std::uint8_t Nodes::island_state(NodeIndex node) const {
  // Tested before ASLEEP, so a node with both bits set (0x60) counts as driven.
  if (has(node, DRIVEN)) return STATE_DRIVEN;
  if (has(node, ASLEEP)) return STATE_ASLEEP;
  return STATE_AWAKE;
}

}  // namespace vossic::node
