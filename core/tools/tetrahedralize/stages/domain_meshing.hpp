#pragma once

#include <cstdint>
#include <expected>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {

// Steps of one domain, from its front to its closed front: block fills,
// Delaunay insertion and cleanup, and the front passes with refills and
// repairs, tried again from the start as the thin-wall strategy says.
std::expected<void, VolumeMeshingError> mesh_domain(Mesh& mesh, std::uint32_t domain, double h,
                                                    const CancelFlag& cancel);

}  // namespace vossic::tools::tetrahedralize::volume_meshing
