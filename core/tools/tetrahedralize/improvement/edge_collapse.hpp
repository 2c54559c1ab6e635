#pragma once

#include <expected>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"

namespace vossic::tools::tetrahedralize::improvement::edge_collapse {

// One sweep over the elements present at the start (frozen ones start
// nothing): an edge whose larger-numbered end is an inner point is collapsed,
// onto the midpoint when both ends are inner or onto the other end
// otherwise, when the average badness around it falls. Ends by compressing
// the mesh and refreshing legality; code 0 when the flag is found set (then
// without compression).
std::expected<void, VolumeMeshingError> collapse_edges(Mesh& mesh, const CancelFlag& cancel);

}  // namespace vossic::tools::tetrahedralize::improvement::edge_collapse
