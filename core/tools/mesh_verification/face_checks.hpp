#pragma once

#include "core/tools/mesh_verification/mesh_issue.hpp"
#include "core/tools/mesh_verification/surface.hpp"

namespace vossic::tools::mesh_verification::face_checks {

// Every check visits the faces in index order and appends face by face.

// Degenerate outer loops and holes, then every corner pair of the face
// (holes included): the same unique vertex is a repeated vertex; positions
// closer than `tolerance` times the surface radius (or exactly equal) are
// close corners.
void degeneracy_issues(const Surface& surface, MeshIssues& issues, double tolerance);

// The smallest corner angle of each outer loop, when below `minimum_angle`
// (radians); reported in degrees.
void small_angle_issues(const Surface& surface, MeshIssues& issues, double minimum_angle);

// Faces whose non-planarity exceeds `tolerance`.
void non_planar_issues(const Surface& surface, MeshIssues& issues, double tolerance);

// Faces with holes, with their hole count.
void hole_issues(const Surface& surface, MeshIssues& issues);

}  // namespace vossic::tools::mesh_verification::face_checks
