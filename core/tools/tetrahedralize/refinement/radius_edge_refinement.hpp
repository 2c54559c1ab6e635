#pragma once

#include <expected>

#include "core/profile/profile.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"

namespace vossic::tools::tetrahedralize::refinement {

// Elements whose circumradius is more than this many times their shortest
// edge are refined.
inline constexpr double kRadiusEdgeBound = 2.0;

// Inserts the circumcentres of elements above the radius-edge bound (or,
// where one cannot go, the point halfway to it from the element's
// centroid), each where its cavity can be filled soundly (see
// CavityInsertion), the elements it makes hold fewer above the bound than
// those it replaces, and none has a dihedral angle below both the smallest
// of those it replaces and the larger of 10° and the mesh's smallest angle;
// new elements above the bound are tried in turn. At most as many points
// are added as the mesh had. The surface and every surface point stay; ends
// by compressing the mesh. Code 0 when the flag is found set. With a sink,
// counts the elements tried and the points inserted.
std::expected<void, VolumeMeshingError> refine_radius_edge(Mesh& mesh, const CancelFlag& cancel,
                                                           profile::Profile* sink = nullptr);

}  // namespace vossic::tools::tetrahedralize::refinement
