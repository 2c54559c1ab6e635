#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {

// The result of meshing one closed surface, every index 0-based: the used
// input points in input order, then the generated points; the tetrahedra as
// stored; the input triangles renumbered, in input order.
struct VolumeMesh {
  std::vector<Vector3> points;
  std::vector<std::array<std::uint32_t, 4>> tetrahedra;
  std::vector<std::array<std::uint32_t, 3>> triangles;
};

// An expected element count above this is refused: meshing it would take
// more memory and time than any caller can afford.
inline constexpr double kMaximumExpectedElements = 33554432.0;

// The mesh's points, elements and surface elements, 0-based.
VolumeMesh volume_mesh(const Mesh& mesh);

// Fills the volume a closed, outward triangle surface encloses with
// tetrahedra whose edges approach h, in stages: local size, boundary checks,
// an element-count bound, per domain block fills, Delaunay insertion,
// cleanup and advancing-front passes with repairs, then a legality repair
// and three improvement cycles.
std::expected<VolumeMesh, VolumeMeshingError> tetrahedralize_surface(
    std::span<const Vector3> points, std::span<const std::array<std::uint32_t, 3>> triangles, double h,
    const CancelFlag& cancel);

// Steps of one domain, from its front to its closed front: block fills,
// Delaunay insertion and cleanup, and the front passes with repairs.
std::expected<void, VolumeMeshingError> mesh_domain(Mesh& mesh, std::uint32_t domain, double h,
                                                    const CancelFlag& cancel);

// The cancellation check between passes, as an error the stages pass up.
inline std::expected<void, VolumeMeshingError> cancel_point(const CancelFlag& cancel) {
  if (is_cancelled(cancel)) return std::unexpected(VolumeMeshingErrorCode::Cancelled);
  return {};
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing

namespace vossic::tools::tetrahedralize {
using volume_meshing::tetrahedralize_surface;
using volume_meshing::volume_mesh;
using volume_meshing::VolumeMesh;
}  // namespace vossic::tools::tetrahedralize
