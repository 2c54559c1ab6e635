// The overlap test of two tetrahedral meshes.

#include "core/tools/mesh_intersection/meshes_intersect.hpp"
#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"
#include "ffi/mesh/read_view.hpp"
#include "ffi/mesh/tetrahedral_mesh.hpp"
#include "vossic.h"

using namespace vossic;
using namespace vossic::ffi;

// The answer travels through `intersect` and the status only tells whether the test ran: two
// meshes that lie apart give success with 0 written.
extern "C" VOSSIC_API VossicStatus vossic_meshes_intersect(const VossicTetrahedralMeshView* first,
                                                           const VossicTetrahedralMeshView* second,
                                                           std::uint8_t* intersect) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    auto first_mesh = ffi::mesh::read_view(first, "first", ffi::mesh::read_tetrahedral_mesh);
    if (!first_mesh) return first_mesh.error();
    auto second_mesh = ffi::mesh::read_view(second, "second", ffi::mesh::read_tetrahedral_mesh);
    if (!second_mesh) return second_mesh.error();
    if (auto failure = boundary::check_not_null(intersect, "intersect")) return *failure;
    auto overlapping = vossic::tools::mesh_intersection::meshes_intersect(*first_mesh, *second_mesh);
    // Two questions share one variable: `overlapping` tells whether the test succeeded,
    // `*overlapping` whether the meshes overlap. Testing the wrong one would report a plain "no"
    // as a failure.
    if (!overlapping) return failure::from(overlapping.error());
    *intersect = *overlapping ? 1 : 0;
    return boundary::success();
  });
}
