#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>

#include "core/math/vector3.hpp"
#include "core/profile/profile.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"
#include "core/tools/tetrahedralize/kernel/tetrahedralization.hpp"
#include "core/tools/common/triangle_mesh.hpp"
#include "core/tools/tetrahedralize/kernel/volume_mesh.hpp"

namespace vossic::tools::tetrahedralize::cage_meshing {

// Fills a closed, outward, self-intersection-free triangle cage with
// tetrahedra near the maximum edge length, in the working space of the two
// anisotropies, then carves and refills each group of kept density regions
// at its shorter edge length. With a sink, every stage records its time
// there, and the domains' stages their counts.
std::expected<Tetrahedralization, TetrahedralizeFailure> tetrahedralize(const triangle_mesh::TriangleMesh& cage,
                                                                        const TetrahedralizeParameters& parameters,
                                                                        const CancelFlag& cancel,
                                                                        profile::Profile* sink = nullptr);

}  // namespace vossic::tools::tetrahedralize::cage_meshing

namespace vossic::tools::tetrahedralize::volume_meshing {

// Fills the volume a closed, outward triangle surface encloses with
// tetrahedra whose edges approach h, in stages: the working mesh and its
// size field, the surface checks and an element-count bound, each domain
// from its front, then a legality repair, three improvement cycles and the
// boundary check; a VolumeFill.
std::expected<VolumeMesh, VolumeMeshingError> tetrahedralize_surface(
    std::span<const Vector3> points, std::span<const std::array<std::uint32_t, 3>> triangles, double h,
    const CancelFlag& cancel, profile::Profile* sink = nullptr);

}  // namespace vossic::tools::tetrahedralize::volume_meshing

namespace vossic::tools::tetrahedralize {
using volume_meshing::tetrahedralize_surface;
}  // namespace vossic::tools::tetrahedralize
