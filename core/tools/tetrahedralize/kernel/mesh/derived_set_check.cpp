/*
 * Refiles the surface faces and boundary edges from the current element lists and compares their
 * keys with the sets the mesh holds, changing nothing in the mesh.
 */
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::mesh {

void Mesh::check_derived_sets(std::string_view stage) const {
  const auto differ = [&](std::string_view set) {
    error::fault("after " + std::string(stage) + ", the " + std::string(set) + " differ from a fresh rebuild");
  };
  std::vector<std::array<PointIndex, 3>> faces;
  std::vector<std::array<PointIndex, 2>> edges;
  const auto add_edges = [&](const std::array<PointIndex, 3>& c) {
    for (int i = 0; i < 3; ++i) {
      const PointIndex a = c[i];
      const PointIndex b = c[(i + 1) % 3];
      // Smaller corner first, so both directions of an edge give one key: corners 5, 2, 9 file {2,
      // 5}, {2, 9} and {5, 9}.
      edges.push_back({std::min(a, b), std::max(a, b)});
    }
  };
  for (const SurfaceElement& element : surface_elements_) {
    faces.push_back(sorted_triangle(element.corners));
    add_edges(element.corners);
  }
  // The build skips open elements lying on surface faces; here they only repeat edges already
  // listed.
  for (const OpenElement& element : open_elements_) add_edges(element.corners);
  if (!surface_faces_stale_ && surface_faces_.keys() != SmallestCornerRows<3>(faces).keys()) differ("surface faces");
  // Changing the surface or open elements does not drop this set, so it must be rebuilt or parked
  // before a check.
  if (boundary_edges_ && boundary_edges_->keys() != SmallestCornerRows<2>(edges).keys()) differ("boundary edges");
}

}  // namespace vossic::tools::tetrahedralize::mesh
