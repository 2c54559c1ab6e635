#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/index/index.hpp"
#include "core/scene/output/face_event.hpp"
#include "core/scene/output/tetrahedron_state.hpp"

namespace vossic::engine {
struct Engine;
}

namespace vossic::scene::output {

// What the host's answers about one object need beyond the engine.
struct ObjectOutput {
  std::vector<std::array<NodeIndex, 4>> tetrahedron_nodes;  // per tetrahedron (object order): its nodes when added
  std::vector<std::uint32_t> face_masks;                    // per tetrahedron: OR of all its face event masks
  std::vector<FaceEvent> face_events;                       // events of the last step that was not refused

  // The record of a newly added object: its elements' current nodes, zero masks, no events.
  static ObjectOutput create(const engine::Engine& engine, ObjectIndex object);

  // Empties `states`, then appends one state per tetrahedron of `object` in
  // the object's order, corners multiplied by `factor` (1 / scale, giving
  // user units). The strain is recomputed from the rest and current positions
  // with the element's current rotation.
  void tetrahedron_states(const engine::Engine& engine, ObjectIndex object, std::vector<TetrahedronState>& states,
                          double factor) const;
};

}  // namespace vossic::scene::output
