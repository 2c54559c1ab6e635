#include <algorithm>

#include "core/tools/tetrahedralize/mesh.hpp"

// Whether a tetrahedron is acceptable against the boundary surfaces: a
// tetrahedron with two or more surface faces, or with a surface point whose
// edges in the tetrahedron all run along the boundary, would be a sliver
// glued to the boundary that no later operation can repair.
namespace vossic::tools::tetrahedralize::mesh {

bool Mesh::is_legal(VolumeElement& element) {
  if (element.legality_known) return !element.illegal;
  const bool legal = tetrahedron_is_legal(element.corners);
  element.illegal = !legal;
  element.legality_known = true;
  return legal;
}

bool Mesh::tetrahedron_is_legal(const std::array<PointIndex, 4>& c) {
  if (!boundary_edges) build_boundary_edges();
  std::array<PointType, 4> types{};
  for (int i = 0; i < 4; ++i) types[i] = point(c[i]).point_type;
  if (std::count(types.begin(), types.end(), PointType::Inner) >= 2) return true;

  // Surface faces and boundary edges join boundary points only: every corner
  // of a surface or open element has a type below inner as long as these
  // sets stand, so a face or edge at an inner point needs no lookup.
  const auto inner = [&](int i) { return types[i] == PointType::Inner; };
  if (!surface_face_rows) surface_face_rows.emplace(surface_faces);
  if (!boundary_edge_rows) boundary_edge_rows.emplace(*boundary_edges);
  const SmallestCornerRows<3>& faces = *surface_face_rows;
  const SmallestCornerRows<2>& edges = *boundary_edge_rows;
  std::array<bool, 4> surface_face{};
  for (int f = 0; f < 4; ++f) {
    const auto& face = elements::kRotatedFaces[f];
    if (inner(face[0]) || inner(face[1]) || inner(face[2])) continue;
    std::array<PointIndex, 3> key{c[face[0]], c[face[1]], c[face[2]]};
    std::sort(key.begin(), key.end());
    surface_face[f] = faces.contains(key);
  }
  if (std::count(surface_face.begin(), surface_face.end(), true) >= 2) return false;

  auto boundary = [&](int i, int j) {
    if (inner(i) || inner(j)) return false;
    return edges.contains({std::min(c[i], c[j]), std::max(c[i], c[j])});
  };
  for (int i = 0; i < 4; ++i) {
    if (types[i] != PointType::OneSurface) continue;
    bool all = true;
    for (int j = 0; j < 4; ++j) {
      if (j != i && !boundary(i, j)) all = false;
    }
    if (all) return false;
  }
  for (int f = 0; f < 4; ++f) {
    if (surface_face[f]) continue;
    for (int i = 0; i < 4; ++i) {
      if (i == f || types[i] != PointType::OneSurface) continue;
      // The face's two other corners.
      int others[2];
      int n = 0;
      for (int j = 0; j < 4; ++j) {
        if (j != f && j != i) others[n++] = j;
      }
      if (boundary(i, others[0]) && boundary(i, others[1])) return false;
    }
  }
  return true;
}

}  // namespace vossic::tools::tetrahedralize::mesh
