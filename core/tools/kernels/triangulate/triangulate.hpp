#pragma once

#include <expected>
#include <span>

#include "core/mesh/polygon_mesh.hpp"
#include "core/tools/kernels/triangulate/run_core.hpp"
#include "core/tools/kernels/triangulate/triangulate_error.hpp"
#include "core/tools/kernels/triangulate/triangulate_types.hpp"

// The polygon triangulation serves two callers: the triangulation export and
// the tetrahedralizer, whose density regions re-triangulate the cage faces
// they refill; it lives among the kernels so that neither tool imports the
// other.

namespace vossic::tools::triangulate {

// Triangulates every polygon of `mesh` (with its holes) in its own plane,
// with the minimum angle and maximum area of `parameters` in the working
// space of its anisotropies, inserting the same vertices on both sides of
// every shared edge. Vertices come back in the caller's space. `cancel` is
// read after the finiteness checks and before every polygon of every pass,
// and polled during refinement. Nothing is kept between calls.
std::expected<Triangulation, TriangulateError> triangulate(const PolygonMesh& mesh, std::span<const FaceHole> holes,
                                                           const TriangulateParameters& parameters,
                                                           const CancelFlag& cancel);

// The same pipeline for the boundary polygons of a cavity: every output
// point that is an input vertex is given by its index (tag 0), every other
// one by its position in the caller's space (tag 1).
std::expected<CavityTriangulation, TriangulateError> triangulate_cavity_faces(const PolygonMesh& mesh,
                                                                              std::span<const FaceHole> holes,
                                                                              const TriangulateParameters& parameters,
                                                                              const CancelFlag& cancel);

}  // namespace vossic::tools::triangulate
