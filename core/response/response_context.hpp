#pragma once

#include <span>

#include "core/element/element.hpp"
#include "core/island/island.hpp"
#include "core/material/material.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"

namespace vossic::response {

// What the contact, friction and glue terms of one system read. Handed in by
// the system solve; nobody writes any of it while systems are solved.
struct ResponseContext {
  const node::Nodes& nodes;                    // velocities, flags and the system rows of this system's nodes
  std::span<const element::Element> elements;  // nodes, mass and material of every tetrahedron
  std::span<const Material> materials;         // friction of every material
  const island::Islands& islands;              // island masses and states, for glue
  double system_mass = 0.0;                    // sum of the system's island masses (mass units)
  double dt = 0.0;                             // substep length of the solve, dt32 (s)
  Vector3 gravity{};                           // length units / s²
};

}  // namespace vossic::response
