#pragma once

#include "core/tools/mesh_verification/mesh_issue.hpp"
#include "core/tools/mesh_verification/surface.hpp"

namespace vossic::tools::mesh_verification::topology_checks {

// How the faces connect, at the index level (input vertex pairs) and the
// geometric level (unique positions), in four passes: index edges (open when
// `closed`, non-manifold), unused vertices, shared positions, then geometric
// edges (coincident index edges, open, non-manifold, inconsistent winding,
// zero length). A vertex no corner uses and that is alone at its position is
// reported twice: once as a vertex, once as a position.
void topology_issues(const Surface& surface, bool closed, MeshIssues& issues);

// The geometric-edge pass alone.
void unique_edge_issues(const Surface& surface, bool closed, MeshIssues& issues);

}  // namespace vossic::tools::mesh_verification::topology_checks
