/*
 * Finds a tetrahedron's exposed faces from node numbers alone, without using positions.
 * exposed_faces starts with every face bit set and clears the bit of each face for which
 * face_is_shared finds a partner among the tetrahedra incident to one of that face's corners. The
 * incidence lists must therefore agree with the elements' current nodes at the time of the call.
 */
#include "core/scene/output/exposed_faces.hpp"

#include <algorithm>
#include <array>

#include "core/engine/engine.hpp"
#include "core/mesh/tetrahedron_faces.hpp"

namespace vossic::scene::output {

namespace {

bool holds(const std::array<NodeIndex, 4>& nodes, NodeIndex node) {
  return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// Whether a tetrahedron around `search_node` other than `tetrahedron` holds
// face `face` of it.
bool face_is_shared(const engine::Engine& engine, TetrahedronIndex tetrahedron, std::uint32_t face,
                    NodeIndex search_node) {
  const std::array<NodeIndex, 4>& nodes = engine.elements[tetrahedron.as_size()].nodes;
  const auto& corners = mesh::kFaceCorners[face];
  for (TetrahedronIndex other : engine.nodes.incident_tetrahedra[search_node.as_size()]) {
    if (other == tetrahedron) continue;
    const std::array<NodeIndex, 4>& other_nodes = engine.elements[other.as_size()].nodes;
    // The last test rejects a tetrahedron with the same four nodes, which would otherwise count as
    // a neighbour across every face.
    if (holds(other_nodes, nodes[corners[0]]) && holds(other_nodes, nodes[corners[1]]) &&
        holds(other_nodes, nodes[corners[2]]) && !holds(other_nodes, nodes[face])) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::uint8_t exposed_faces(const engine::Engine& engine, TetrahedronIndex tetrahedron) {
  const std::array<NodeIndex, 4>& nodes = engine.elements[tetrahedron.as_size()].nodes;
  std::uint8_t mask = mesh::kAllFaces;
  for (std::uint32_t face = 0; face < 4; ++face) {
    // Face 0 is the one face without corner 0; every other face holds it.
    const NodeIndex search_node = face == 0 ? nodes[1] : nodes[0];
    // With faces 0 and 2 shared, bits 0 and 2 are cleared and binary 1010 is left.
    if (face_is_shared(engine, tetrahedron, face, search_node)) mask &= static_cast<std::uint8_t>(~(1u << face));
  }
  return mask;
}

}  // namespace vossic::scene::output
