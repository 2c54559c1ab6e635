#pragma once

#include <array>
#include <cstdint>

namespace vossic::mesh {

// Face f of a tetrahedron is the face opposite its node f; its corners (local
// node numbers) are listed so that the right-hand face normal points into a
// validly oriented tetrahedron (one whose orientation value is negative). A 4-bit face mask has bit f for face f.
inline constexpr std::array<std::array<std::uint32_t, 3>, 4> kFaceCorners = {{
    {1, 2, 3},
    {0, 3, 2},
    {0, 1, 3},
    {0, 2, 1},
}};

// Every bit of a 4-bit face mask set.
inline constexpr std::uint8_t kAllFaces = 0x0F;

// The three node indices of face `face` (0..3) of a tetrahedron given by its
// four node indices.
constexpr std::array<std::uint32_t, 3> face_nodes(const std::array<std::uint32_t, 4>& tetrahedron,
                                                  std::uint32_t face) {
  const auto& c = kFaceCorners[face];
  return {tetrahedron[c[0]], tetrahedron[c[1]], tetrahedron[c[2]]};
}

}  // namespace vossic::mesh
