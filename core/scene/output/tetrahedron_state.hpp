#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/math/vector3.hpp"

namespace vossic::scene::output {

// Bit of TetrahedronState::flags set when fracture has moved the tetrahedron
// to other nodes than it had when its object was added.
inline constexpr std::uint32_t kNodesChangedFlag = 16;
// Bits of TetrahedronState::flags holding the exposed-face mask.
inline constexpr std::uint32_t kFaceMaskBits = 15;

// What the host reads back about one tetrahedron.
struct TetrahedronState {
  std::array<Vector3, 4> corners;  // current corner positions, element corner order, user units
  double strain = 0.0;             // squared strain norm (normal squares + 2 × shear squares)
  std::uint32_t island = 0;        // low 32 bits of the island id; 0 when in no island
  std::uint32_t flags = 0;         // bits 0–3 exposed-face mask, bit 4 kNodesChangedFlag

  // The unit normal of face `face` (the face opposite that corner), pointing
  // out of a validly oriented tetrahedron; the zero vector for a face of zero
  // area; none for a face above 3. Computes with the values as given (NaN in,
  // NaN out), so it also serves records the host filled.
  std::optional<Vector3> face_normal(std::uint32_t face) const;
  // The mean of the three corners of face `face`; none for a face above 3.
  std::optional<Vector3> face_centroid(std::uint32_t face) const;
};

}  // namespace vossic::scene::output
