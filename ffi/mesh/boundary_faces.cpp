// Boundary-face masks and the face corner table of a tetrahedron.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/mesh/boundary_faces.hpp"
#include "core/mesh/tetrahedron_faces.hpp"
#include "ffi/boundary/handle.hpp"
#include "ffi/boundary/lent_array.hpp"
#include "ffi/mesh/read_view.hpp"
#include "ffi/mesh/tetrahedral_mesh.hpp"
#include "vossic.h"

using namespace vossic;
using namespace vossic::ffi;

// Owns one mask byte per tetrahedron.
struct VossicBoundaryFaces {
  // Lent to the host by vossic_boundary_faces_masks, so it must not be resized while the handle
  // lives.
  std::vector<std::uint8_t> masks;
};

extern "C" VOSSIC_API VossicStatus vossic_boundary_faces(const VossicTetrahedralMeshView* mesh,
                                                         VossicBoundaryFaces** faces) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    auto core_mesh = ffi::mesh::read_view(mesh, "mesh", ffi::mesh::read_tetrahedral_mesh);
    if (!core_mesh) return core_mesh.error();
    // The output slot is checked before the masks are computed, so a bad pointer costs no
    // computation and no handle is made that could not be delivered.
    if (auto failure = boundary::check_handle(faces, "faces")) return *failure;
    auto masks = vossic::mesh::boundary_faces::boundary_faces(*core_mesh);
    // Returning here leaves the assignment below unreached: the handle is created only once the
    // masks exist.
    if (!masks) return failure::from(masks.error());
    *faces = boundary::into_handle<VossicBoundaryFaces>(std::move(*masks));
    return boundary::success();
  });
}

extern "C" VOSSIC_API VossicStatus vossic_boundary_faces_masks(const VossicBoundaryFaces* faces,
                                                               const std::uint8_t** data,
                                                               std::size_t* count) noexcept {
  // The explicit reference return type matters: returning by value would lend the storage of a
  // temporary copy.
  return boundary::write_array(faces, "faces", data, count,
                               [](const VossicBoundaryFaces& handle) -> const auto& { return handle.masks; });
}

// Deleting null does nothing. Mask pointers lent earlier dangle after this call.
extern "C" VOSSIC_API void vossic_boundary_faces_destroy(VossicBoundaryFaces* faces) noexcept { delete faces; }

extern "C" VOSSIC_API VossicStatus vossic_face_corners(std::uint32_t face, std::uint32_t* corners) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    // Checked before the face number, so a bad pointer is reported even when the face is wrong
    // too.
    if (auto failure = boundary::check_pointer(corners, "corners")) return *failure;
    // The table has rows 0 to 3. Face 4 fails with "face 4 is not 0 to 3" and corners stays
    // unwritten.
    if (face > 3) {
      return failure::Failure{VOSSIC_STATUS_INDEX_OUT_OF_RANGE,
                              "face " + std::to_string(face) + " is not 0 to 3", 0, 0};
    }
    for (int k = 0; k < 3; ++k) corners[k] = vossic::mesh::kFaceCorners[face][k];
    return boundary::success();
  });
}
