// Triangulation of a polygon mesh, and the defaults of its parameters.

#include "core/tools/kernels/triangulate/triangulate.hpp"

#include <cstddef>
#include <utility>
#include <vector>

#include "ffi/boundary/handle.hpp"
#include "ffi/cancel_flag/cancel_flag.hpp"
#include "ffi/failure/triangulate_error.hpp"
#include "ffi/mesh/face_holes.hpp"
#include "ffi/mesh/polygon_mesh.hpp"
#include "ffi/tools/anisotropy/anisotropy.hpp"
#include "ffi/tools/triangulate/triangulation.hpp"
#include "vossic.h"

// C callers fill this struct by its raw layout, so a change of size or offset must stop the build.
// Two doubles take bytes 0 to 15, each anisotropy spans 32 bytes (16 to 47, 48 to 79), and the
// closed byte at 80 is padded up to 88 to keep the 8-byte alignment.
static_assert(sizeof(VossicTriangulateParameters) == 88 && alignof(VossicTriangulateParameters) == 8);
static_assert(offsetof(VossicTriangulateParameters, maximum_area) == 0);
static_assert(offsetof(VossicTriangulateParameters, minimum_angle) == 8);
static_assert(offsetof(VossicTriangulateParameters, first_anisotropy) == 16);
static_assert(offsetof(VossicTriangulateParameters, second_anisotropy) == 48);
static_assert(offsetof(VossicTriangulateParameters, closed) == 80);

using namespace vossic;
using namespace vossic::ffi;
namespace core_triangulate = vossic::tools::triangulate;

namespace {

// The area is always given from C; the tool switches the limit off for
// values that are not positive.
core_triangulate::TriangulateParameters to_core(const VossicTriangulateParameters& parameters) {
  // Values are matched to the core fields by position, so the order here must follow the core
  // struct. Any non-zero closed byte counts as true, not just 1.
  return {parameters.maximum_area,
          parameters.minimum_angle,
          {ffi::tools::to_core(parameters.first_anisotropy), ffi::tools::to_core(parameters.second_anisotropy)},
          parameters.closed != 0};
}

// One core hole per triple, in the same order; an empty list gives an empty result.
std::vector<core_triangulate::FaceHole> to_core(const std::vector<std::array<std::uint32_t, 3>>& triples) {
  std::vector<core_triangulate::FaceHole> holes;
  holes.reserve(triples.size());
  for (const auto& [face, first_corner, corner_count] : triples) holes.push_back({face, first_corner, corner_count});
  return holes;
}

}  // namespace

extern "C" VOSSIC_API VossicStatus
vossic_triangulate_parameters_default(VossicTriangulateParameters* parameters) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    // A default-constructed core struct supplies the area, angle and closed values, so a changed
    // core default reaches C callers without an edit here. The area is dereferenced below, so the
    // core default must hold a limit.
    const core_triangulate::TriangulateParameters defaults;
    const VossicAnisotropy anisotropy = ffi::tools::default_anisotropy();
    *parameters = VossicTriangulateParameters{*defaults.max_area, defaults.min_angle, anisotropy, anisotropy,
                                              static_cast<std::uint8_t>(defaults.closed ? 1 : 0)};
    return boundary::success();
  });
}

// Arguments are checked in a fixed order, and the first bad one decides the status when several
// are wrong. The new handle is stored only after the kernel has succeeded.
extern "C" VOSSIC_API VossicStatus vossic_triangulate(const VossicPolygonMeshView* cage, const VossicFaceHole* holes,
                                                      std::size_t face_hole_count,
                                                      const VossicTriangulateParameters* parameters,
                                                      const VossicCancelFlag* cancel,
                                                      VossicTriangulation** triangulation) noexcept {
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_pointer(cage, "cage")) return *failure;
    auto mesh = ffi::mesh::read_polygon_mesh(*cage);
    if (!mesh) return mesh.error();
    auto hole_triples = ffi::mesh::read_face_holes(holes, face_hole_count);
    if (!hole_triples) return hole_triples.error();
    if (auto failure = boundary::check_pointer(parameters, "parameters")) return *failure;
    // No pointer check comes before this: resolve turns the caller's pointer into the flag
    // reference that the kernel takes.
    const auto& flag = cancel_flag::resolve(cancel);
    // Checked before the kernel runs, so a bad output pointer does not cost a whole triangulation.
    if (auto failure = boundary::check_handle(triangulation, "triangulation")) return *failure;
    auto result = core_triangulate::triangulate(*mesh, to_core(*hole_triples), to_core(*parameters), flag);
    if (!result) return failure::from(result.error());
    *triangulation = boundary::into_handle<VossicTriangulation>(std::move(*result));
    return boundary::success();
  });
}
