/*
 * Turns a region graph whose faces are already traced into a prism mesh. Live vertices are
 * renumbered without gaps and written twice, so the bottom copy of top vertex k is k + n. Caps
 * come from the face loops, walls from the face entries on either side of an edge.
 */
#include "core/tools/splinter_image/extrusion.hpp"

#include <cstdint>
#include <initializer_list>
#include <ranges>
#include <vector>

namespace vossic::tools::splinter_image::extrusion {

namespace {

void add_polygon(PolygonMesh& mesh, std::initializer_list<std::uint32_t> corners) {
  mesh.polygon_sizes.push_back(static_cast<std::uint32_t>(corners.size()));
  mesh.polygon_vertices.insert(mesh.polygon_vertices.end(), corners);
}

}  // namespace

PolygonMesh extrude(const RegionGraph& graph, double top_z, double depth) {
  const std::vector<std::uint32_t> live = graph.live_vertices();
  const auto n = static_cast<std::uint32_t>(live.size());
  // With live vertices 0, 2 and 3, vertex 2 becomes 1 and its bottom copy 4. Removed vertices keep
  // 0, so faces and edges must refer to live ones only.
  std::vector<std::uint32_t> renumbered(graph.vertices.size(), 0);
  for (std::uint32_t k = 0; k < n; ++k) renumbered[live[k]] = k;

  PolygonMesh mesh;
  const double bottom_z = top_z - depth;
  for (double z : {top_z, bottom_z}) {
    for (std::uint32_t v : live) mesh.positions.push_back({graph.vertices[v].position.x, graph.vertices[v].position.y, z});
  }
  for (const auto& face : graph.faces) {
    mesh.polygon_sizes.push_back(static_cast<std::uint32_t>(face.vertices.size()));
    for (std::uint32_t v : face.vertices) mesh.polygon_vertices.push_back(renumbered[v]);
  }
  for (const auto& face : graph.faces) {
    mesh.polygon_sizes.push_back(static_cast<std::uint32_t>(face.vertices.size()));
    // Reversing the loop makes the bottom face away from the top.
    for (std::uint32_t v : face.vertices | std::views::reverse) mesh.polygon_vertices.push_back(renumbered[v] + n);
  }
  for (std::uint32_t v : live) {
    for (std::uint32_t edge : graph.vertices[v].lower_edges) {
      const std::uint32_t low = renumbered[graph.edges[edge].lower];
      const std::uint32_t high = renumbered[graph.edges[edge].upper];
      // The optional tests presence, so face 0 counts. The left face walks low to high, and its
      // wall runs the shared top edge the other way to keep the winding consistent: low 0, high 1,
      // n 3 gives {1, 0, 3, 4}.
      if (graph.edges[edge].left) add_polygon(mesh, {high, low, low + n, high + n});
      if (graph.edges[edge].right) add_polygon(mesh, {low, high, high + n, low + n});
    }
  }
  return mesh;
}

}  // namespace vossic::tools::splinter_image::extrusion
