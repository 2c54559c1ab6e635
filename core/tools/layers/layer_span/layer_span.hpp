#pragma once

#include <expected>

#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/common/layer_error.hpp"
#include "core/tools/common/triangle_mesh.hpp"

namespace vossic::tools::layer_span {

// Fills the space between two triangle layers of the same topology with
// tetrahedra. Vertex i of the first layer faces vertex i of the second; the
// second layer must list the same faces with the same turning (in any order,
// each starting at any corner). Result: the first layer's positions, then the
// second's (vertex i + n is the twin of vertex i), and three tetrahedra per
// face of the first layer, in face order, each with a non-positive
// orientation value.
//
// Checks, first failure wins: position or face counts differ
// (MeshesNotIsomorphic); a non-finite position in either layer
// (NonFiniteValue); no faces gives the empty mesh; a first-layer face whose
// turning-independent key the second layer lists not exactly once
// (MeshesNotIsomorphic); face by face, a corner not below the vertex count
// (UnknownVertex) or a repeated corner (DuplicateVertex); vertex by vertex, a
// fan that cannot be walked (MultipleBoundaries).
std::expected<TetrahedralMesh, LayerError> span_layers(const triangle_mesh::TriangleMesh& first_layer,
                                                       const triangle_mesh::TriangleMesh& second_layer);

}  // namespace vossic::tools::layer_span
