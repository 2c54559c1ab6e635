/*
 * Carries the mesh-check settings across the C boundary in both directions. `to_core` turns a
 * host's record into core settings, refusing an undefined self-intersection code before it copies
 * anything. `vossic_mesh_checks_default` fills a host's record from a default-constructed core
 * object, so the default values are kept in the core alone. The two conversions mirror each other,
 * and a new setting needs a line in both as well as a layout assertion.
 */
#include "ffi/tools/mesh_verification/mesh_checks.hpp"

#include <cstddef>
#include <cstdint>

#include "ffi/boundary/checks.hpp"
#include "ffi/boundary/frame.hpp"

static_assert(sizeof(VossicMeshChecks) == 48 && alignof(VossicMeshChecks) == 8);
static_assert(offsetof(VossicMeshChecks, minimum_angle) == 0);
static_assert(offsetof(VossicMeshChecks, degeneracy_tolerance) == 8);
static_assert(offsetof(VossicMeshChecks, planarity_tolerance) == 16);
// The flag sits at 24 and the next double must start on a multiple of 8, which puts `uv_tolerance`
// at 32.
static_assert(offsetof(VossicMeshChecks, has_uv_tolerance) == 24);
static_assert(offsetof(VossicMeshChecks, uv_tolerance) == 32);
static_assert(offsetof(VossicMeshChecks, check_uvs) == 40);
static_assert(offsetof(VossicMeshChecks, report_concave_faces) == 41);
static_assert(offsetof(VossicMeshChecks, expect_closed) == 42);
static_assert(offsetof(VossicMeshChecks, self_intersection_check) == 44);

namespace vossic::ffi::mesh_verification {

namespace core = vossic::tools::mesh_verification;

failure::Checked<core::MeshChecks> to_core(const VossicMeshChecks& checks) {
  if (checks.self_intersection_check > VOSSIC_SELF_INTERSECTION_CHECK_ALL) {
    return std::unexpected(failure::Failure::undefined_code(
        "self-intersection check", static_cast<std::int32_t>(checks.self_intersection_check)));
  }
  core::MeshChecks result;
  // With the flag at 0 the host's number is ignored, whatever it holds, and the core's default
  // stays.
  if (checks.has_uv_tolerance != 0) result.uv_tolerance = checks.uv_tolerance;
  result.minimum_angle = checks.minimum_angle;
  result.degeneracy_tolerance = checks.degeneracy_tolerance;
  result.planarity_tolerance = checks.planarity_tolerance;
  result.uv_checks = checks.check_uvs != 0;
  result.report_concave_faces = checks.report_concave_faces != 0;
  result.closed = checks.expect_closed != 0;
  // The number is kept as it is, so the core's enumerators must follow the C codes.
  result.self_intersection = static_cast<core::SelfIntersectionMode>(checks.self_intersection_check);
  return result;
}

}  // namespace vossic::ffi::mesh_verification

extern "C" VOSSIC_API VossicStatus vossic_mesh_checks_default(VossicMeshChecks* checks) noexcept {
  using namespace vossic::ffi;
  return boundary::run([&]() -> boundary::Outcome {
    if (auto failure = boundary::check_pointer(checks, "checks")) return *failure;
    const vossic::tools::mesh_verification::MeshChecks defaults;
    VossicMeshChecks record{};
    record.minimum_angle = defaults.minimum_angle;
    record.degeneracy_tolerance = defaults.degeneracy_tolerance;
    record.planarity_tolerance = defaults.planarity_tolerance;
    record.has_uv_tolerance = defaults.uv_tolerance.has_value() ? 1 : 0;
    // An absent tolerance is written as 0.0 with the flag at 0; the flag, not the number, tells it
    // from a real tolerance of 0.
    record.uv_tolerance = defaults.uv_tolerance.value_or(0.0);
    record.check_uvs = defaults.uv_checks ? 1 : 0;
    record.report_concave_faces = defaults.report_concave_faces ? 1 : 0;
    record.expect_closed = defaults.closed ? 1 : 0;
    record.self_intersection_check = static_cast<std::uint32_t>(defaults.self_intersection);
    *checks = record;
    return boundary::success();
  });
}
