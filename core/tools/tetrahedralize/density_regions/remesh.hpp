#pragma once

#include <expected>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/density_regions/cavity_mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"
#include "core/tools/tetrahedralize/kernel/tetrahedralization.hpp"
#include "core/tools/tetrahedralize/kernel/volume_mesh.hpp"

namespace vossic::tools::tetrahedralize::density_regions {

// Fills the closed surface (global point indices) with tetrahedra at edge
// length h by `fill` (its stages timed into the sink when one is set) and
// appends them, and their new points, to the mesh.
std::expected<void, cage_meshing::TetrahedralizeError> mesh_cavity(cavity_mesh::CavityMesh& mesh,
                                                                   std::span<const cavity_mesh::Triangle> surface,
                                                                   double h, const CancelFlag& cancel,
                                                                   VolumeFill fill, profile::Profile* sink);

// Carves every group of kept regions whose largest scale is not exactly 1
// and refills each face-connected part of the hole at h / cbrt(scale) by
// `fill`, as mesh_cavity does.
std::expected<void, cage_meshing::TetrahedralizeError> remesh_density_regions(
    cavity_mesh::CavityMesh& mesh, std::span<const cage_meshing::DensityRegion> regions, double h,
    const CancelFlag& cancel, VolumeFill fill, profile::Profile* sink);

}  // namespace vossic::tools::tetrahedralize::density_regions
