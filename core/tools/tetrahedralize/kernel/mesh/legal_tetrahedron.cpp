#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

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
  if (!boundary_edges_) build_boundary_edges();
  std::array<PointType, 4> types{};
  for (int i = 0; i < 4; ++i) types[i] = point(c[i]).point_type;
  if (std::count(types.begin(), types.end(), PointType::Inner) >= 2) return true;

  // Surface faces and boundary edges join boundary points only: every corner
  // of a surface or open element has a type below inner as long as these
  // sets stand, so a face or edge at an inner point needs no lookup.
  const auto inner = [&](int i) { return types[i] == PointType::Inner; };
  const SmallestCornerRows<3>& faces = surface_faces();
  const SmallestCornerRows<2>& edges = *boundary_edges_;
  // Without a corner on one surface only the count of surface faces
  // decides, so the faces are looked up only while two can still be found.
  const bool one_surface = std::count(types.begin(), types.end(), PointType::OneSurface) > 0;
  std::array<bool, 4> surface_face{};
  int found = 0;
  for (int f = 0; f < 4; ++f) {
    if (!one_surface && found + (4 - f) < 2) return true;
    const auto& face = elements::kRotatedFaces[f];
    if (inner(face[0]) || inner(face[1]) || inner(face[2])) continue;
    surface_face[f] = faces.contains(sorted_triangle({c[face[0]], c[face[1]], c[face[2]]}));
    if (surface_face[f] && ++found >= 2) return false;
  }
  if (!one_surface) return true;

  // The edges at a corner on one surface are the only ones asked below:
  // each is looked up once, into a mask (bit k for edge k of kEdgePairs).
  static constexpr std::array<std::array<int, 2>, 6> kEdgePairs{{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};
  // Per corner, the mask of its three edges.
  static constexpr std::array<unsigned, 4> kCornerEdges{0b000111u, 0b011001u, 0b101010u, 0b110100u};
  unsigned boundary = 0;
  for (int k = 0; k < 6; ++k) {
    const auto [i, j] = kEdgePairs[k];
    const bool asked = types[i] == PointType::OneSurface || types[j] == PointType::OneSurface;
    if (asked && !inner(i) && !inner(j) && edges.contains({std::min(c[i], c[j]), std::max(c[i], c[j])})) {
      boundary |= 1u << k;
    }
  }
  // A corner on one surface whose three edges all run along the boundary.
  for (int i = 0; i < 4; ++i) {
    if (types[i] == PointType::OneSurface && (boundary & kCornerEdges[i]) == kCornerEdges[i]) return false;
  }
  // A face that is no surface face, with a corner on one surface whose two
  // edges in the face both run along the boundary: the edges of i that are
  // not the one to the corner f off the face.
  for (int f = 0; f < 4; ++f) {
    if (surface_face[f]) continue;
    for (int i = 0; i < 4; ++i) {
      if (i == f || types[i] != PointType::OneSurface) continue;
      const unsigned in_face = kCornerEdges[i] & ~kCornerEdges[f];
      if ((boundary & in_face) == in_face) return false;
    }
  }
  return true;
}

}  // namespace vossic::tools::tetrahedralize::mesh
