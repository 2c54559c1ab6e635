#pragma once

#include <cstdint>
#include <expected>

#include "core/profile/profile.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {

// Steps of one domain, from its front to its closed front: block fills,
// Delaunay insertion and cleanup, and the front passes with refills and
// repairs, tried again from the start as the thin-wall strategy says. With
// a sink, each of those stages records its time there, with the counts:
// tries, points inserted, faces recovered, faces open after each pass,
// refills and repairs.
std::expected<void, VolumeMeshingError> mesh_domain(Mesh& mesh, std::uint32_t domain, double h,
                                                    const CancelFlag& cancel, profile::Profile* sink = nullptr);

}  // namespace vossic::tools::tetrahedralize::volume_meshing
