#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "core/math/vector3.hpp"
#include "core/profile/profile.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

// The stages of the volume meshing of one closed surface around its
// domains: the working mesh and its checks before, the legality repair, the
// improvement and the boundary check after.
namespace vossic::tools::tetrahedralize::volume_meshing {

// From this many tetrahedra on, the repair and improvement passes run over
// elements and point rows laid out along a space-filling curve. Smaller
// meshes stay near a core's cache in any order, so they keep the order the
// meshing stages left.
inline constexpr std::size_t kSpatialOrderElements = 100000;

// The working mesh of the surface (1-based, one face descriptor with the
// inside as domain 1); code 4 for a triangle naming a missing point, code 5
// for an edge length that is not positive.
std::expected<Mesh, VolumeMeshingError> working_mesh(std::span<const Vector3> points,
                                                     std::span<const std::array<std::uint32_t, 3>> triangles, double h);

// The edge length the domains are meshed at: h, at most 1e10 (1e10 for NaN).
double edge_length(double h);

// The number of domains of a surface that does not cross itself (code 1),
// bounds each domain consistently (code 2) and asks for no more elements at
// the edge length than a caller can afford (code 6).
std::expected<std::uint32_t, VolumeMeshingError> checked_domains(Mesh& mesh, double h);

// Splits, swaps and face swaps aimed at illegal elements until none is left
// or the count stops changing. A profile sink counts the illegal elements
// found at the start and the cycles.
std::expected<void, VolumeMeshingError> repair_legality(Mesh& mesh, const CancelFlag& cancel,
                                                        profile::Profile* sink = nullptr);

// The closing improvement cycles: collapses, smoothings, splits and swaps.
std::expected<void, VolumeMeshingError> improve(Mesh& mesh, const CancelFlag& cancel);

// A corner of the first surface element that is not exactly one boundary
// face of the volume elements, or of any surface element when some face lies
// on three elements or the boundary has faces beyond the surface.
std::optional<Vector3> lost_boundary(const Mesh& mesh);

}  // namespace vossic::tools::tetrahedralize::volume_meshing
