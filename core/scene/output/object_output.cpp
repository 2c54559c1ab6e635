/*
 * Keeps a per-object record beside the engine and builds the host's tetrahedron states from both.
 * create stores the nodes at the time of adding; the face masks start at zero and are filled by
 * Scene as fracture proceeds. tetrahedron_states then joins these with the engine's live
 * positions, rotation and islands, matching everything by position in the object's tetrahedron
 * list.
 */
#include "core/scene/output/object_output.hpp"

#include <algorithm>

#include "core/engine/engine.hpp"

namespace vossic::scene::output {

namespace {

// The squared strain norm: normal squares plus twice the shear squares, in
// this summation order.
double strain_norm_squared(const SymmetricMatrix3& s) {
  // For example xx = 0.1 and xy = 0.2 with the rest zero give 2 × 0.04 + 0.01 = 0.09. Regrouping
  // the sums can change the last bits of the result.
  return 2.0 * ((s.xz * s.xz + s.yz * s.yz) + s.xy * s.xy) + ((s.yy * s.yy + s.xx * s.xx) + s.zz * s.zz);
}

// The low 32 bits of the id of the tetrahedron's island; 0 when it has none.
std::uint32_t island_number(const engine::Engine& engine, TetrahedronIndex tetrahedron) {
  const auto position = engine.islands.tetrahedron_island(tetrahedron);
  if (!position) return 0;
  return static_cast<std::uint32_t>(engine.islands.islands[*position].id);
}

}  // namespace

ObjectOutput ObjectOutput::create(const engine::Engine& engine, ObjectIndex object) {
  ObjectOutput output;
  const std::vector<TetrahedronIndex>& tetrahedra = engine.objects[object.as_size()].tetrahedra;
  output.tetrahedron_nodes.reserve(tetrahedra.size());
  for (TetrahedronIndex t : tetrahedra) output.tetrahedron_nodes.push_back(engine.elements[t.as_size()].nodes);
  output.face_masks.assign(tetrahedra.size(), 0);
  return output;
}

void ObjectOutput::tetrahedron_states(const engine::Engine& engine, ObjectIndex object,
                                      std::vector<TetrahedronState>& states, double factor) const {
  states.clear();
  const std::vector<TetrahedronIndex>& tetrahedra = engine.objects[object.as_size()].tetrahedra;
  // The shortest of the three lists bounds the loop, so index i is valid in each of them.
  const std::size_t count = std::min({tetrahedra.size(), tetrahedron_nodes.size(), face_masks.size()});
  states.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const TetrahedronIndex t = tetrahedra[i];
    const element::Element& element = engine.elements[t.as_size()];
    const element::Corners current = engine.nodes.corner_positions(element.nodes);
    const element::Corners rest = engine.nodes.corner_rest_positions(element.nodes);

    TetrahedronState state;
    state.island = island_number(engine, t);
    state.flags = face_masks[i];
    // The comparison is by corner, so the same nodes in another order also set the flag. Mask 5
    // with changed nodes gives 5 | 16 = 21.
    if (element.nodes != tetrahedron_nodes[i]) state.flags |= kNodesChangedFlag;
    // Both position sets are still in internal units here; only the corners written out get the
    // factor.
    state.strain = strain_norm_squared(element.strain(rest, current));
    for (std::size_t c = 0; c < 4; ++c) state.corners[c] = current[c] * factor;
    states.push_back(state);
  }
}

}  // namespace vossic::scene::output
