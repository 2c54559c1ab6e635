/*
 * Copies the host's face hole records into plain triples, after checking the array as an input
 * slice.
 */
#include "ffi/mesh/face_holes.hpp"

#include "ffi/boundary/checks.hpp"

static_assert(sizeof(VossicFaceHole) == 12 && alignof(VossicFaceHole) == 4);
static_assert(offsetof(VossicFaceHole, face) == 0);
static_assert(offsetof(VossicFaceHole, first_corner) == 4);
static_assert(offsetof(VossicFaceHole, corner_count) == 8);

namespace vossic::ffi::mesh {

failure::Checked<std::vector<std::array<std::uint32_t, 3>>> read_face_holes(
    const VossicFaceHole* holes, std::size_t count) {
  auto slice = boundary::input_slice(holes, count, "holes");
  if (!slice) return std::unexpected(slice.error());
  std::vector<std::array<std::uint32_t, 3>> triples;
  triples.reserve(slice->size());
  for (const VossicFaceHole& hole : *slice) {
    // The triple has no field names, so this order is the contract: a hole on face 7 with first
    // corner 12 and 4 corners becomes {7, 12, 4}.
    triples.push_back({hole.face, hole.first_corner, hole.corner_count});
  }
  return triples;
}

}  // namespace vossic::ffi::mesh
