#pragma once

#include <expected>

#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"
#include "core/tools/tetrahedralize/kernel/tetrahedralization.hpp"
#include "core/tools/triangle_mesh/triangle_mesh.hpp"

namespace vossic::tools::tetrahedralize::cage_meshing {

// Fills a closed, outward, self-intersection-free triangle cage with
// tetrahedra near the maximum edge length, in the working space of the two
// anisotropies, then carves and refills each group of kept density regions
// at its shorter edge length.
std::expected<Tetrahedralization, TetrahedralizeFailure> tetrahedralize(const triangle_mesh::TriangleMesh& cage,
                                                                        const TetrahedralizeParameters& parameters,
                                                                        const CancelFlag& cancel);

}  // namespace vossic::tools::tetrahedralize::cage_meshing
