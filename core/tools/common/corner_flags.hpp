#pragma once

#include <cstdint>

#include "core/index/index.hpp"

namespace vossic::tools::corner_flags {

// The tag of one corner of a clipped or splintered surface, one 32-bit word:
//   bits 0..28  the rest-mesh tetrahedron the corner belongs to (so at most
//               2^29 tetrahedrons can be embedded);
//   bits 29..30 a face 0..3 of that tetrahedron (face f opposite node f),
//               meaningful only with bit 31;
//   bit 31      set on the corners of an inner face lying on that face
//               (clipping) and of a splinter's cap face (whose tetrahedron is
//               the one holding the splinter's centroid; face bits 0).
// The words are lent to the host unchanged, hence a plain integer.
using CornerFlags = std::uint32_t;

inline constexpr CornerFlags tetrahedron_mask = 0x1FFF'FFFFu;
inline constexpr unsigned face_shift = 29;
inline constexpr CornerFlags marked_bit = 0x8000'0000u;

// A plain corner: just its tetrahedron.
constexpr CornerFlags plain(TetrahedronIndex tetrahedron) {
  return tetrahedron.get() & tetrahedron_mask;
}
// A corner of an inner face on `face` (0..3) of `tetrahedron`.
constexpr CornerFlags inner_face(TetrahedronIndex tetrahedron, std::uint32_t face) {
  return (tetrahedron.get() & tetrahedron_mask) | ((face & 3u) << face_shift) | marked_bit;
}
// A corner of a splinter's cap face; `tetrahedron` holds the splinter's centroid.
constexpr CornerFlags cap(TetrahedronIndex tetrahedron) {
  return (tetrahedron.get() & tetrahedron_mask) | marked_bit;
}

constexpr TetrahedronIndex tetrahedron(CornerFlags flags) {
  return TetrahedronIndex(flags & tetrahedron_mask);
}
constexpr std::uint32_t face(CornerFlags flags) { return (flags >> face_shift) & 3u; }
// Whether the corner belongs to an inner face or a cap.
constexpr bool is_marked(CornerFlags flags) { return (flags & marked_bit) != 0; }

}  // namespace vossic::tools::corner_flags

namespace vossic::tools {
using corner_flags::CornerFlags;
}
