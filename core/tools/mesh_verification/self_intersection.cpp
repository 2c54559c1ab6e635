/*
 * Finds geometric edges that pass through faces. Overlapping boxes give candidate pairs, pairs
 * that share a vertex are dropped, and the rest go through the exact segment test. A hit becomes
 * either an issue or an entry in the returned set of island pairs, depending on `report_all` and
 * on whether both sides belong to one island.
 */
#include "core/tools/mesh_verification/self_intersection.hpp"

#include <algorithm>

#include "core/collision/sweep_and_prune.hpp"
#include "core/tools/mesh_verification/segment_crossing.hpp"

namespace vossic::tools::mesh_verification::self_intersection {

std::vector<std::vector<std::uint32_t>> face_unique_vertices(const Surface& surface) {
  std::vector<std::vector<std::uint32_t>> vertices(surface.faces.size());
  for (std::size_t f = 0; f < surface.faces.size(); ++f) {
    const surface::Face& face = surface.faces[f];
    for (std::uint64_t k = face.corners.start; k < face.corners.end; ++k) {
      vertices[f].push_back(surface.corners[k].unique);
    }
    // Sorting serves two ends: std::unique drops only adjacent duplicates, and the caller searches
    // the list by bisection. Corners 5, 2, 5 become 2, 5.
    std::sort(vertices[f].begin(), vertices[f].end());
    vertices[f].erase(std::unique(vertices[f].begin(), vertices[f].end()), vertices[f].end());
  }
  return vertices;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> overlapping_pairs(const Surface& surface) {
  std::vector<AxisAlignedBoundingBox> face_boxes;
  face_boxes.reserve(surface.faces.size());
  // Boxes are added in face order, and below in edge order, so the indices in the resulting pairs
  // can be used directly on the surface's arrays.
  for (const surface::Face& face : surface.faces) face_boxes.push_back(face.box);
  std::vector<AxisAlignedBoundingBox> edge_boxes;
  edge_boxes.reserve(surface.unique_edges.size());
  for (const surface::UniqueEdge& edge : surface.unique_edges) edge_boxes.push_back(edge.box);
  // The boxes are finite and well formed, so the two-list sweep finds every
  // overlapping (face, edge) pair, already in ascending order.
  return collision::sweep_and_prune::overlapping_axis_aligned_bounding_box_pairs(face_boxes, edge_boxes);
}

IslandPairs self_intersection_issues(const Surface& surface, const Islands& islands, bool report_all,
                                     MeshIssues& issues) {
  const auto face_vertices = face_unique_vertices(surface);
  IslandPairs crossing_islands;
  for (const auto& [face_index, edge_index] : overlapping_pairs(surface)) {
    const surface::UniqueEdge& edge = surface.unique_edges[edge_index];
    const auto& vertices = face_vertices[face_index];
    // An edge that touches the face at a corner never crosses it.
    if (std::binary_search(vertices.begin(), vertices.end(), edge.vertices[0]) ||
        std::binary_search(vertices.begin(), vertices.end(), edge.vertices[1])) {
      continue;
    }
    const Vector3& a = surface.unique_position(edge.vertices[0]);
    const Vector3& b = surface.unique_position(edge.vertices[1]);
    if (!segment_crossing::segment_crosses_face_with_holes(a, b, surface, surface.faces[face_index])) continue;

    const std::uint32_t face_island = islands.island_of_face[face_index];
    const std::uint32_t edge_island = islands.island_of_edge[edge_index];
    if (!report_all && face_island != edge_island) {
      // Smaller island first, so hits found from either side collapse into one entry and lookups
      // by ordered pair succeed.
      crossing_islands.insert({std::min(face_island, edge_island), std::max(face_island, edge_island)});
    } else {
      // The edge is named by input vertices, taken from its first index edge, because unique
      // vertex numbers are internal to the surface model.
      issues.push_back(mesh_issue::SelfIntersection{face_index, surface.index_edges[edge.index_edges.front()].vertices});
    }
  }
  return crossing_islands;
}

}  // namespace vossic::tools::mesh_verification::self_intersection
