#pragma once

#include <string_view>

#include "core/profile/profile.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::mesh {

// Ends a stage of the meshing: laps its clock and, in a build with
// VOSSIC_VALIDATE_MESH, checks that the stage left the mesh's derived sets
// as a fresh rebuild gives them (the library's internal fault otherwise).
inline void end_stage(profile::StageClock& clock, [[maybe_unused]] const Mesh& mesh, std::string_view stage) {
#ifdef VOSSIC_VALIDATE_MESH
  mesh.check_derived_sets(stage);
#endif
  clock.lap(stage);
}

}  // namespace vossic::tools::tetrahedralize::mesh
