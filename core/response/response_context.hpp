#pragma once

#include <span>

#include "core/element/element.hpp"
#include "core/island/island.hpp"
#include "core/material/material.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/response/system_rows.hpp"

namespace vossic::response {

// What the contact, friction and glue terms of one system read. Handed in by
// the system solve; nobody writes any of it while systems are solved.
struct ResponseContext {
  const node::Nodes& nodes;                    // velocities, flags and system rows
  std::span<const element::Element> elements;  // nodes, mass and material of every tetrahedron
  std::span<const Material> materials;         // friction of every material
  const island::Islands& islands;              // island masses and states, for glue
  double system_mass = 0.0;                    // sum of the system's island masses (mass units)
  double dt = 0.0;                             // substep length of the solve, dt32 (s)
  Vector3 gravity{};                           // length units / s²
  std::span<const NodeIndex> system_nodes;     // the system's nodes in row order

  SystemRows rows() const { return {nodes, system_nodes}; }
};

}  // namespace vossic::response
