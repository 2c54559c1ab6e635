#pragma once

#include <span>

#include "core/error/error.hpp"
#include "core/tools/mesh_verification/face_loops.hpp"
#include "core/tools/mesh_verification/mesh_checks.hpp"
#include "core/tools/mesh_verification/mesh_issue.hpp"
#include "core/tools/common/surface_mesh.hpp"

namespace vossic::tools::mesh_verification {

// Checks a polygon surface and lists its problems, in the order the checks
// run: topology, degeneracy, small angles, non-planarity, convexity, UVs
// (when asked for), holes, self-intersection (unless off) and, for a closed
// surface with no problem found so far, orientation. Reads the positions,
// polygons and the first two UV channels; normals and colours are ignored.
// holes: (face, offset within the face's corners, corner count) triples.
// Fails only on unreadable input: a non-finite angle or tolerance
// (NonFiniteValue, before the surface is looked at), then the errors of
// face_loops::face_loops. Same input, same list, on every run.
Result<MeshIssues> verify_surface(const SurfaceMesh& surface, std::span<const face_loops::FaceHole> holes,
                                  const MeshChecks& checks);

}  // namespace vossic::tools::mesh_verification
