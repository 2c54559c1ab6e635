#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/profile/profile.hpp"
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
// tetrahedra whose edges approach h, its stages timed into the sink when
// one is set: the stage a refill of a hole in a finished mesh is handed, so
// that it needs no part of the pipeline.
using VolumeFill = std::expected<VolumeMesh, VolumeMeshingError> (*)(
    std::span<const Vector3> points, std::span<const std::array<std::uint32_t, 3>> triangles, double h,
    const CancelFlag& cancel, profile::Profile* sink);

}  // namespace vossic::tools::tetrahedralize::volume_meshing

namespace vossic::tools::tetrahedralize {
using volume_meshing::volume_mesh;
using volume_meshing::VolumeFill;
using volume_meshing::VolumeMesh;
}  // namespace vossic::tools::tetrahedralize
