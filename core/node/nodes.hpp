#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/element/element.hpp"
#include "core/index/index.hpp"
#include "core/material/material.hpp"
#include "core/math/symmetric_matrix3.hpp"
#include "core/math/vector3.hpp"

namespace vossic::node {

// Node flag bits (Nodes::flags).
// The node's object is removed or disabled: no island, ignored by island building.
inline constexpr std::uint32_t DETACHED = 0x8u;
// Moved kinematically (driven by the host or pinned), not by the solve; never sleeps.
inline constexpr std::uint32_t DRIVEN = 0x20u;
// The node rests; cleared by every wake.
inline constexpr std::uint32_t ASLEEP = 0x40u;
// The neighbour list is out of date (fracture moved elements); rebuild_neighbours clears it.
inline constexpr std::uint32_t NEIGHBOURS_DIRTY = 0x400u;
// Fracture: split since its last solve.
inline constexpr std::uint32_t SPLIT_THIS_STEP = 0x40000u;
// Fracture: carried_tensors holds a contribution for the next evaluation.
inline constexpr std::uint32_t CARRIES_TENSOR = 0x200000u;
// The host forbade this node to sleep.
inline constexpr std::uint32_t NEVER_SLEEP = 0x400000u;
// Fracture: the node has been a candidate or was made by a split.
inline constexpr std::uint32_t FRACTURE_TRACKED = 0x1000000u;
// A driven node received a kinematic velocity in this substep.
inline constexpr std::uint32_t KINEMATIC_MOTION = 0x10000000u;
// corrections and correction_weights hold a correction for the next solution.
inline constexpr std::uint32_t CORRECTION_PENDING = 0x20000000u;

// A node's state for island building.
inline constexpr std::uint8_t STATE_AWAKE = 0;
inline constexpr std::uint8_t STATE_DRIVEN = 1;
inline constexpr std::uint8_t STATE_ASLEEP = 2;

// All per-node state of a scene as parallel arrays indexed by NodeIndex
// (scene-wide, never reused). Every array always has the same length; nodes are
// only ever appended.
struct Nodes {
  std::vector<Vector3> rest_positions;      // position at creation: the elements' rest shape
  std::vector<Vector3> positions;           // current position (internal length units)
  std::vector<Vector3> previous_positions;  // position before the last applied solve
  std::vector<Vector3> velocities;          // current velocity (length per time)
  std::vector<Vector3> forces;              // external force waiting for the next solve
  std::vector<double> masses;               // lumped mass: a quarter of each incident element's mass
  std::vector<std::uint32_t> flags;         // bit set of the flags above
  std::vector<std::vector<TetrahedronIndex>> incident_tetrahedra;  // elements using the node, each once, in attach order
  std::vector<std::vector<NodeIndex>> neighbours;  // the node itself, then the other corners of its elements in first-seen order
  std::vector<std::optional<std::uint32_t>> system_rows;  // row in the system being solved; none outside a solve
  std::vector<Vector3> corrections;         // summed position corrections waiting to be applied
  std::vector<double> correction_weights;   // summed weights of those corrections
  std::vector<std::uint32_t> part_labels;   // partition label inside the node's object
  std::vector<double> toughness;            // smallest toughness of the incident materials; DBL_MAX = unbreakable
  std::vector<std::optional<MaterialIndex>> governing_materials;  // the material that governs splitting
  std::vector<double> separations;          // current separation value
  std::vector<Vector3> crack_normals;       // direction of the crack plane
  std::vector<SymmetricMatrix3> carried_tensors;  // separation carried over from a neighbour's split

  std::size_t size() const { return positions.size(); }
  bool has(NodeIndex node, std::uint32_t flag) const { return (flags[node.as_size()] & flag) != 0; }

  // Appends one node at `position` with every other value at its initial
  // state (at rest, massless, unbreakable, neighbours [itself]); returns its
  // index. Takes the position by value: callers clone existing nodes with
  // push(rest_positions[n]), whose reference the appends would invalidate.
  NodeIndex push(Vector3 position);

  // Rebuilds the node's neighbour list from its incident elements and clears
  // NEIGHBOURS_DIRTY.
  void rebuild_neighbours(NodeIndex node, std::span<const element::Element> elements);

  // Recomputes the node's toughness (smallest of its incident materials) and
  // governing material (the first incident material with the largest split budget).
  void update_toughness(NodeIndex node, std::span<const element::Element> elements,
                        std::span<const Material> materials);

  // Records `element` (index `tetrahedron`) at its four nodes: adds it to each
  // incident list unless already there and a quarter of its mass to each node.
  void attach(TetrahedronIndex tetrahedron, const element::Element& element);

  // The four current positions, rest positions or velocities of an element's
  // corners, in corner order.
  element::Corners corner_positions(const std::array<NodeIndex, 4>& corners) const;
  element::Corners corner_rest_positions(const std::array<NodeIndex, 4>& corners) const;
  element::Corners corner_velocities(const std::array<NodeIndex, 4>& corners) const;

  // Passive nodes (driven or asleep) are not moved by their island's solve.
  bool passive(NodeIndex node) const { return has(node, DRIVEN | ASLEEP); }
  // Whether any of an element's corners is driven or asleep: the element then
  // belongs to a body that contacts treat as fixed.
  bool any_passive(const std::array<NodeIndex, 4>& corners) const {
    for (NodeIndex node : corners) {
      if (passive(node)) return true;
    }
    return false;
  }
  // STATE_DRIVEN when driven, STATE_ASLEEP when only asleep, else STATE_AWAKE.
  std::uint8_t island_state(NodeIndex node) const;
};

}  // namespace vossic::node

namespace vossic {
using node::Nodes;
}
