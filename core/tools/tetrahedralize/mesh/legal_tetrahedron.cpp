#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "core/tools/tetrahedralize/mesh.hpp"

// Whether a tetrahedron is acceptable against the boundary surfaces: a
// tetrahedron with two or more surface faces, or with a surface point whose
// edges in the tetrahedron all run along the boundary, would be a sliver
// glued to the boundary that no later operation can repair.
namespace vossic::tools::tetrahedralize::mesh {

bool Mesh::fill_legality(VolumeElement& element) {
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
  const SmallestCornerRows<3>& faces = surface_faces;
  const SmallestCornerRows<2>& edges = *boundary_edges;
  // Without a corner on one surface only the count of surface faces
  // decides, so the faces are looked up only while two can still be found.
  const bool one_surface = std::count(types.begin(), types.end(), PointType::OneSurface) > 0;
  std::array<bool, 4> surface_face{};
  int found = 0;
  for (int f = 0; f < 4; ++f) {
    if (!one_surface && found + (4 - f) < 2) return true;
    const auto& face = elements::kRotatedFaces[f];
    if (inner(face[0]) || inner(face[1]) || inner(face[2])) continue;
    // Three compares and swaps: the library's sort costs more than the test.
    std::array<PointIndex, 3> key{c[face[0]], c[face[1]], c[face[2]]};
    if (key[0] > key[1]) std::swap(key[0], key[1]);
    if (key[1] > key[2]) std::swap(key[1], key[2]);
    if (key[0] > key[1]) std::swap(key[0], key[1]);
    surface_face[f] = faces.contains(key);
    if (surface_face[f] && ++found >= 2) return false;
  }
  if (!one_surface) return true;

  // Each of the six edges is asked up to seven times below: looked up once.
  static constexpr std::array<std::array<int, 4>, 4> kEdgeOf{{{-1, 0, 1, 2}, {0, -1, 3, 4}, {1, 3, -1, 5}, {2, 4, 5, -1}}};
  std::array<std::int8_t, 6> known{-1, -1, -1, -1, -1, -1};
  auto boundary = [&](int i, int j) {
    std::int8_t& answer = known[kEdgeOf[i][j]];
    if (answer < 0) {
      answer = !inner(i) && !inner(j) && edges.contains({std::min(c[i], c[j]), std::max(c[i], c[j])}) ? 1 : 0;
    }
    return answer == 1;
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
