#pragma once

#include <expected>

#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/layers/extrude/extrusion_direction.hpp"
#include "core/tools/common/layer_error.hpp"
#include "core/tools/common/triangle_mesh.hpp"

namespace vossic::tools::extrude {

// Turns a triangle surface (open or closed, not necessarily consistently
// oriented) into one layer of tetrahedra: every vertex is offset along its
// angle-weighted vertex normal to the two layers of `direction` a
// `thickness` apart, and every face's prism is split into three tetrahedra
// whose shared side quads agree.
// Result positions: the upper layer for all n vertices, then the lower one
// (vertex i + n is the twin of vertex i); three tetrahedra per face, in face
// order, with negative orientation values for a consistently oriented
// surface. A vertex in no face keeps its position in both layers.
//
// Checks, first failure wins: a thickness that is not a positive finite
// number (NonPositiveThickness); a non-finite position, used or not
// (NonFiniteValue); no faces gives the empty mesh; the faces in order
// (UnknownVertex, DuplicateVertex, DegenerateFace); the vertices in order
// (MultipleBoundaries, NullVertexNormal); an offset position that overflows
// (NonFiniteValue).
std::expected<TetrahedralMesh, LayerError> extrude(const triangle_mesh::TriangleMesh& mesh,
                                                   ExtrusionDirection direction, double thickness);

}  // namespace vossic::tools::extrude
