#pragma once

#include <expected>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/common/layer_error.hpp"
#include "core/tools/layers/layer_span/fan_walk.hpp"

namespace vossic::tools::extrude {

// The unit normal of each face, (p1 − p0) × (p2 − p0) normalised, after
// checking the face's corners: face by face, in the order a0 in range, a0 ≠
// a2, a1 in range, a1 ≠ a0, a2 in range, a2 ≠ a1 (UnknownVertex or
// DuplicateVertex), then a normal too small to normalise even after
// rescaling (DegenerateFace).
std::expected<std::vector<Vector3>, LayerError> face_normals(std::span<const Vector3> positions,
                                                            std::span<const layer_span::fan_walk::Triangle> triangles);

// The angle-weighted average normal of `vertex` over its walked fan: each
// face's unit normal times its corner angle at the vertex, negated for
// faces that run against the fan's first face; (0, 0, 0) for a vertex in no
// face. NullVertexNormal(vertex) when the weighted normals cancel.
std::expected<Vector3, LayerError> vertex_normal(std::span<const Vector3> positions,
                                                 std::span<const layer_span::fan_walk::Triangle> triangles,
                                                 std::span<const Vector3> unit_face_normals, std::uint32_t vertex,
                                                 const layer_span::fan_walk::FanList& fan);

}  // namespace vossic::tools::extrude
