#pragma once

#include <span>
#include <vector>

#include "core/math/vector2.hpp"
#include "core/tools/mesh_verification/mesh_issue.hpp"
#include "core/tools/mesh_verification/surface.hpp"

namespace vossic::tools::mesh_verification::convexity {

// One 2-D point per corner: each face's corners (holes included) in an
// orthonormal, right-handed frame of its outer loop's plane, with the face's
// first corner as origin. A loop that winds counter-clockwise about the
// normal winds counter-clockwise in the plane.
std::vector<Vector2> planar_positions(const Surface& surface);

// The signed turn (radians, in (−π, π], left positive) at each corner of a
// closed planar loop.
std::vector<double> corner_turns(std::span<const Vector2> loop);

// Per face, over its outer loop: the sharpest reflex corner as an interior
// angle in degrees (only when `report_concave_faces`), then a loop whose turns
// do not add up to one full turn (tangled; reported whatever the flag says).
void convexity_issues(const Surface& surface, std::span<const Vector2> planar, bool report_concave_faces,
                      MeshIssues& issues);

}  // namespace vossic::tools::mesh_verification::convexity
