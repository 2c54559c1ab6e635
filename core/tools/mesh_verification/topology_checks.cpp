/*
 * Checks how edges and vertices are used, once by input index and once by position. Index edges
 * come first, then unused vertices, position groups and finally geometric edges, and issues are
 * appended in that order. A surface not declared closed may have open edges; the other checks
 * apply to it all the same.
 */
#include "core/tools/mesh_verification/topology_checks.hpp"

#include <algorithm>

namespace vossic::tools::mesh_verification::topology_checks {

namespace {

using namespace mesh_issue;

void index_edge_issues(const Surface& surface, bool closed, MeshIssues& issues) {
  for (const surface::IndexEdge& edge : surface.index_edges) {
    if (closed && edge.faces == 1) {
      issues.push_back(OpenEdge{edge.vertices});
    } else if (edge.faces >= 3) {
      issues.push_back(NonManifoldEdge{edge.faces, edge.vertices});
    }
  }
}

std::vector<bool> used_vertices(const Surface& surface) {
  std::vector<bool> used(surface.positions.size(), false);
  for (const surface::Corner& corner : surface.corners) used[corner.vertex] = true;
  return used;
}

void position_issues(const Surface& surface, const std::vector<bool>& used, MeshIssues& issues) {
  // A group counts as unused only when none of its vertices is used. If 4 and 9 share a position
  // and neither is used, both were reported by index already and 4 is reported again here for the
  // position.
  for (const std::vector<std::uint32_t>& group : surface.unique_vertices.groups) {
    if (group.size() >= 2) issues.push_back(CoincidentVertices{group});
    const bool any_used = std::any_of(group.begin(), group.end(), [&](std::uint32_t v) { return used[v]; });
    if (!any_used) issues.push_back(UnusedVertex{group.front()});
  }
}

// Two traversals agree when they run opposite ways between faces that face
// the same way (alignment product above 0), or the same way between a face
// and a hole wound against it (product below 0).
bool windings_disagree(const Surface& surface, const surface::EdgeUse& a, const surface::EdgeUse& b) {
  const double product = surface.loops[a.loop].alignment * surface.loops[b.loop].alignment;
  // Both traversals join the same two vertices, so comparing their starts tells whether they run
  // the same way. Two outer loops (1 · 1) both starting at 5 disagree; an outer loop and an
  // opposed hole (1 · -1) do not. A product of 0 never disagrees.
  return a.from == b.from ? product > 0.0 : product < 0.0;
}

}  // namespace

void unique_edge_issues(const Surface& surface, bool closed, MeshIssues& issues) {
  for (const surface::UniqueEdge& edge : surface.unique_edges) {
    // Issues name input vertices, so the first index edge stands for the whole geometric edge.
    const Edge first = surface.index_edges[edge.index_edges.front()].vertices;
    const std::size_t uses = edge.uses.size();
    if (edge.index_edges.size() >= 2) {
      CoincidentEdges coincident;
      for (std::uint32_t index : edge.index_edges) coincident.edges.push_back(surface.index_edges[index].vertices);
      issues.push_back(std::move(coincident));
    }
    if (closed && uses == 1) {
      issues.push_back(OpenEdge{first});
    } else if (uses >= 3) {
      issues.push_back(NonManifoldEdge{static_cast<std::uint32_t>(uses), first});
    }
    // Direction is compared only for exactly two traversals; with three or more there is no single
    // partner to compare with.
    if (uses == 2 && windings_disagree(surface, edge.uses[0], edge.uses[1])) {
      issues.push_back(InconsistentWinding{first});
    }
    if (edge.box.minimum == edge.box.maximum) issues.push_back(ZeroLengthEdge{first});
  }
}

void topology_issues(const Surface& surface, bool closed, MeshIssues& issues) {
  index_edge_issues(surface, closed, issues);
  // Computed once and shared, so the index and position checks agree on what is used.
  const std::vector<bool> used = used_vertices(surface);
  for (std::size_t vertex = 0; vertex < used.size(); ++vertex) {
    if (!used[vertex]) issues.push_back(UnusedVertex{static_cast<std::uint32_t>(vertex)});
  }
  position_issues(surface, used, issues);
  unique_edge_issues(surface, closed, issues);
}

}  // namespace vossic::tools::mesh_verification::topology_checks
