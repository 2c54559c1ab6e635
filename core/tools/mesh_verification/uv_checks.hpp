#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/tools/mesh_verification/mesh_issue.hpp"
#include "core/tools/mesh_verification/surface.hpp"

namespace vossic::tools::mesh_verification::uv_checks {

// What the UV pass reads besides the surface.
struct UvInput {
  // Relative to the face radius; the affine check runs only when present.
  std::optional<double> uv_tolerance;
  // The first channels of the surface, at most two, one UV per corner.
  std::span<const std::vector<Vector2>> channels;
  // One point per corner in its face's plane (convexity::planar_positions).
  std::span<const Vector2> planar;
  // Faces bent more than this get no affine check.
  double planarity_tolerance = 0.0;
  // Run the coincident-UV check.
  bool coincident_check = false;
};

// Per face: corners at different places that share a UV (channel 0 before 1
// for each pair), then, for a flat face that is more than a lone triangle,
// every corner whose UV leaves the affine map fixed by the best-shaped
// triangle of the outer loop by more than the tolerance times the face
// radius (channel 0, then channel 1). A corner found coincident takes no part
// in the affine check of that channel.
void uv_issues(const Surface& surface, const UvInput& input, MeshIssues& issues);

}  // namespace vossic::tools::mesh_verification::uv_checks
