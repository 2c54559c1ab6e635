#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/scene/output/tetrahedron_state.hpp"
#include "core/scene/scene.hpp"
#include "ffi/boundary/checks.hpp"
#include "vossic.h"

// The object behind a VossicScene handle: the scene, and one buffer per kind
// of output that the output exports lend to the host. Each buffer is a copy
// refilled only by the next request of its kind, so an array the host holds
// survives steps and requests of other kinds.
struct VossicScene {
  vossic::scene::Scene scene;

  // Core states of the last tetrahedron-state request, before conversion;
  // kept so that repeated requests reuse their memory.
  std::vector<vossic::scene::output::TetrahedronState> state_scratch;

  std::vector<VossicVector3> positions;                     // node positions, host units
  std::vector<VossicVector3> velocities;                    // node velocities, host units per second
  std::vector<double> masses;                               // node masses
  std::vector<std::array<std::uint32_t, 4>> tetrahedron_nodes;  // object-local node indices
  std::vector<VossicTetrahedronState> tetrahedron_states;   // one per tetrahedron
  std::vector<VossicFaceEvent> face_events;                 // events of the last step
};

namespace vossic::ffi::scene {

// The check every scene export starts with: "scene" null 1, not aligned to 8 2.
inline std::optional<failure::Failure> check_scene(const VossicScene* scene) {
  return boundary::check_handle(scene, "scene");
}

}  // namespace vossic::ffi::scene
