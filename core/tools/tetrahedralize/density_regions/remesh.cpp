/*
 * Replaces the tetrahedra under density regions by ones of another edge length. Regions that meet
 * are handled as one group under their largest scale: their tetrahedra are carved out, the hole is
 * split into components, and each component gets a new surface that the given fill turns into
 * tetrahedra. The mesh is changed in place, so an error or a cancel after a carve leaves that hole
 * unfilled or partly filled.
 */
#include "core/tools/tetrahedralize/density_regions/remesh.hpp"

#include <cmath>
#include <map>

#include "core/tools/tetrahedralize/density_regions/cavity_surface.hpp"
#include "core/tools/tetrahedralize/density_regions/region_groups.hpp"

namespace vossic::tools::tetrahedralize::density_regions {
namespace {

using cage_meshing::TetrahedralizeError;

// Volume of the regular tetrahedron with unit edges.
constexpr double kRegularTetrahedronVolume = 0.11785113019775793;

TetrahedralizeError from_refill(const VolumeMeshingError& error) {
  switch (error.code()) {
    case VolumeMeshingErrorCode::Cancelled: return TetrahedralizeError::Cancelled;
    // The same error as the size estimate in remesh_density_regions gives, so a caller sees one
    // answer whichever of the two finds the edge too short.
    case VolumeMeshingErrorCode::TooManyElements: return TetrahedralizeError::EdgeLengthTooSmall;
    default: return TetrahedralizeError::MeshingFailed;
  }
}

}  // namespace

std::expected<void, TetrahedralizeError> mesh_cavity(cavity_mesh::CavityMesh& mesh,
                                                     std::span<const cavity_mesh::Triangle> surface, double h,
                                                     const CancelFlag& cancel, VolumeFill fill, profile::Profile* sink) {
  // Numbers the surface points from 0 in order of first appearance, so shared corners stay shared:
  // triangles (7, 4, 9) and (4, 7, 2) become (0, 1, 2) and (1, 0, 3), with local_to_global 7, 4,
  // 9, 2.
  std::map<std::uint32_t, std::uint32_t> local;
  std::vector<std::uint32_t> local_to_global;
  std::vector<Vector3> positions;
  std::vector<cavity_mesh::Triangle> triangles;
  for (const cavity_mesh::Triangle& t : surface) {
    cavity_mesh::Triangle& numbered = triangles.emplace_back();
    for (std::size_t c = 0; c < 3; ++c) {
      const auto [entry, created] = local.try_emplace(t[c], static_cast<std::uint32_t>(local_to_global.size()));
      if (created) {
        local_to_global.push_back(t[c]);
        positions.push_back(mesh.points[t[c]]);
      }
      numbered[c] = entry->second;
    }
  }
  auto filled = fill(positions, triangles, h, cancel, sink);
  if (!filled) return std::unexpected(from_refill(filled.error()));
  // Relies on the fill returning the surface points first and in their order, so that points from
  // here on are new. All must be mapped before the tetrahedra below are translated.
  for (std::size_t k = local_to_global.size(); k < filled->points.size(); ++k) {
    const auto added = mesh.add_node(filled->points[k]);
    if (!added) return std::unexpected(added.error());
    local_to_global.push_back(*added);
  }
  for (const auto& t : filled->tetrahedra) {
    mesh.new_elements.push_back(
        {local_to_global[t[0]], local_to_global[t[1]], local_to_global[t[2]], local_to_global[t[3]]});
  }
  return {};
}

std::expected<void, TetrahedralizeError> remesh_density_regions(cavity_mesh::CavityMesh& mesh,
                                                                std::span<const cage_meshing::DensityRegion> regions,
                                                                double h, const CancelFlag& cancel, VolumeFill fill,
                                                                profile::Profile* sink) {
  std::vector<std::vector<Vector3>> hulls;
  for (const auto& region : regions) hulls.push_back(region.points);
  for (const region_groups::Group& group : region_groups::region_groups(hulls)) {
    const double scale = region_groups::maximum_scale(group, regions);
    if (scale == 1.0) continue;
    // Element volume goes with the cube of the edge, so the scale acts as a density: a scale of 8
    // halves the edge.
    const double refined = h / std::cbrt(scale);
    std::vector<std::vector<Vector3>> members;
    for (const std::size_t member : group) members.push_back(hulls[member]);
    std::vector<cavity_mesh::Tetrahedron> carved = mesh.carve(members);
    const double volume = cavity_mesh::carved_volume(carved, mesh.points);
    // Estimates the element count as the carved volume over that of a regular tetrahedron with the
    // refined edge: volume 1 at edge 0.1 gives about 8485. This stops a hopeless fill before it
    // starts.
    if (volume / (refined * refined * refined * kRegularTetrahedronVolume) > volume_meshing::kMaximumExpectedElements) {
      return std::unexpected(TetrahedralizeError::EdgeLengthTooSmall);
    }
    while (!carved.empty()) {
      if (volume_meshing::is_cancelled(cancel)) return std::unexpected(TetrahedralizeError::Cancelled);
      const cavity_mesh::Component component = cavity_mesh::pop_component(carved);
      const auto boundary = component.boundary_faces();
      const auto surface = cavity_surface::cavity_surface(mesh, boundary, carved, refined, cancel);
      if (!surface) return std::unexpected(surface.error());
      if (auto refilled = mesh_cavity(mesh, *surface, refined, cancel, fill, sink); !refilled) return refilled;
    }
  }
  return {};
}

}  // namespace vossic::tools::tetrahedralize::density_regions
