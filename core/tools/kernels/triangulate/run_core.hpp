#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/math/power_of_two_scaling.hpp"
#include "core/mesh/polygon_mesh.hpp"
#include "core/tools/kernels/planar_triangulation/planar_types.hpp"
#include "core/tools/kernels/triangulate/assembly.hpp"
#include "core/tools/kernels/triangulate/conforming.hpp"
#include "core/tools/kernels/triangulate/preparation.hpp"
#include "core/tools/kernels/triangulate/triangulate_error.hpp"
#include "core/tools/kernels/triangulate/triangulate_types.hpp"

namespace vossic::tools::triangulate {

using parallel::CancelFlag;

// Whether the caller's input vertices keep their identity in the result.
enum class Mode : std::uint8_t { Triangulation = 0, Cavity = 1 };

// The most triangles a run may expect (flat area over maximum area): more
// would exhaust memory long before the refinement finished.
inline constexpr double kMaximumExpectedTriangles = 33554432.0;  // 2^25

// Whether an area limit asks for more triangles than a run may make.
bool area_limit_too_small(double flat_area, double max_area);

// The minimum angle the first attempt asks for: 2 degrees for 0 or less,
// then clamped to [1, 20].
double starting_quality(double min_angle);

// The converged copy of the prepared state and its planar triangulations.
struct Converged {
  conforming::ConformingState state;
  std::vector<planar_triangulation::PlanarTriangulation> triangulations;
};

// Runs the conforming stage on fresh copies of `prepared`, lowering the
// minimum angle by 10 % after each attempt that does not converge, down to
// 1 degree. Errors of the conforming stage pass through unchanged.
std::expected<Converged, TriangulateError> retry_quality(const conforming::ConformingState& prepared, double quality,
                                                         std::optional<double> area_limit, const CancelFlag& cancel);

// The assembled mesh in working space and how to map it back.
struct CoreResult {
  std::optional<AnisotropicMap> map;
  Vector3 centre;
  assembly::Assembly assembly;
  // The power of two that takes the (scaled) working space back to the
  // caller's units; 0 unless the input's magnitude was far from 1.
  int exponent = 0;

  // A working-space point in the caller's space.
  Vector3 to_caller(const Vector3& v) const {
    return math::scaled_by_power_of_two((map ? map->forward * v : v) + centre, exponent);
  }
};

// The pipeline both entry points share: checks, preparation, the area limit
// and the thinness bound (both AreaLimitTooSmall), the conforming
// triangulation with quality retries and the assembly. Inputs of extreme
// magnitude are meshed scaled by a power of two (`exponent`).
// `input_count` is the mesh's vertex count in cavity mode, else 0.
std::expected<CoreResult, TriangulateError> run_core(const PolygonMesh& mesh, std::span<const FaceHole> holes,
                                                     const TriangulateParameters& parameters, Mode mode,
                                                     std::uint32_t input_count, const CancelFlag& cancel);

}  // namespace vossic::tools::triangulate
