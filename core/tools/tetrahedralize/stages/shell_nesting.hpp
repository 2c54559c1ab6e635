#pragma once

#include <cstdint>
#include <optional>

#include "core/tools/common/triangle_mesh.hpp"

// A closed, outward cage may hold several shells (sets of triangles joined
// by shared points): parts side by side, and inward shells bounding the
// cavities of a part. The solid they bound covers each point once only when
// the winding number about every point is 0 or 1; a shell inside another one
// facing the same way bounds a region counted twice, which no tetrahedral
// mesh represents.
namespace vossic::tools::tetrahedralize::shell_nesting {

// The first triangle of the first shell, in triangle order, across which the
// winding number steps outside 0 and 1: an outward shell inside another
// outward shell (and not inside a cavity of it), or an inward shell lying
// outside every part. None for a single shell. The cage must be closed,
// with finite points.
std::optional<std::uint32_t> misnested_shell(const triangle_mesh::TriangleMesh& cage);

}  // namespace vossic::tools::tetrahedralize::shell_nesting
