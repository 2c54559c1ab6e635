// The tetrahedralization, stage by stage. README.md beside this file draws
// the stages and what each reads and writes. Each stage ends with a lap of
// its function's stage clock: with a profile sink the laps record the
// stages' times (those of one function add up to its whole), without one
// they read no clock.

#include "core/tools/tetrahedralize/pipeline.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/density_regions/cavity_mesh.hpp"
#include "core/tools/tetrahedralize/density_regions/remesh.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/stage_end.hpp"
#include "core/tools/tetrahedralize/refinement/radius_edge_refinement.hpp"
#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/flat_tetrahedra.hpp"
#include "core/tools/tetrahedralize/repairs/short_edges.hpp"
#include "core/tools/tetrahedralize/stages/cage_stages.hpp"
#include "core/tools/tetrahedralize/stages/domain_meshing.hpp"
#include "core/tools/tetrahedralize/stages/surface_stages.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {

std::expected<VolumeMesh, VolumeMeshingError> tetrahedralize_surface(
    std::span<const Vector3> points, std::span<const std::array<std::uint32_t, 3>> triangles, double h,
    const CancelFlag& cancel, profile::Profile* sink) {
  profile::StageClock clock(sink, "volume meshing");
  auto mesh = working_mesh(points, triangles, h);
  if (!mesh) return std::unexpected(mesh.error());
  mesh::end_stage(clock, *mesh, "working mesh");
  if (!mesh->calculate_local_mesh_size()) return std::unexpected(VolumeMeshingErrorCode::BeyondSizeRange);
  mesh->compress();
  const auto cage_points = static_cast<PointIndex>(mesh->points().size());
  mesh::end_stage(clock, *mesh, "size field");
  const auto domains = checked_domains(*mesh, h);
  if (!domains) return std::unexpected(domains.error());
  mesh::end_stage(clock, *mesh, "surface checks");
  // Each domain's own stages (insertion, recovery, cleanup, front passes,
  // refills, repairs) lap their own clocks within this one.
  for (std::uint32_t d = 1; d <= *domains; ++d) {
    if (auto r = cancel_point(cancel); !r) return std::unexpected(r.error());
    // The points the last domain's front fixed are surface or inner points
    // again before this domain's front fixes its own.
    mesh->calculate_surfaces_of_node();
    mesh->find_open_elements(d);
    if (mesh->open_elements().empty()) continue;
    if (auto r = mesh_domain(*mesh, d, edge_length(h), cancel, sink); !r) return std::unexpected(r.error());
  }
  mesh::end_stage(clock, *mesh, "domains");
  if (mesh->volume_elements().size() >= kSpatialOrderElements) mesh->order_spatially(cage_points);
  mesh::end_stage(clock, *mesh, "spatial order");
  if (auto r = repair_legality(*mesh, cancel, sink); !r) return std::unexpected(r.error());
  mesh::end_stage(clock, *mesh, "legality repair");
  if (auto r = refinement::refine_radius_edge(*mesh, cancel, sink); !r) return std::unexpected(r.error());
  mesh::end_stage(clock, *mesh, "refinement");
  if (auto r = improve(*mesh, cancel); !r) return std::unexpected(r.error());
  mesh::end_stage(clock, *mesh, "improvement");
  // The improvement moves and merges points: what it left above the bound
  // is refined once more, without lowering the smallest angle it reached.
  if (auto r = refinement::refine_radius_edge(*mesh, cancel, sink); !r) return std::unexpected(r.error());
  mesh::end_stage(clock, *mesh, "final refinement");
  if (const auto place = lost_boundary(*mesh)) return std::unexpected(VolumeMeshingError::boundary_lost(*place));
  mesh::end_stage(clock, *mesh, "boundary check");
  return volume_mesh(*mesh);
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing

namespace vossic::tools::tetrahedralize::cage_meshing {

std::expected<Tetrahedralization, TetrahedralizeFailure> tetrahedralize(const triangle_mesh::TriangleMesh& cage,
                                                                        const TetrahedralizeParameters& parameters,
                                                                        const CancelFlag& cancel, profile::Profile* sink) {
  profile::StageClock clock(sink, "tetrahedralize");
  const auto anisotropies = Anisotropy::clamped(parameters.anisotropies);
  if (has_nan(anisotropies.first) || has_nan(anisotropies.second)) return std::unexpected(TetrahedralizeError::BadScales);
  if (cage.triangles.empty()) return std::unexpected(TetrahedralizeError::InvalidCage);
  if (const auto fault = cage_fault(cage)) return std::unexpected(*fault);
  Tetrahedralization result;
  const std::vector<DensityRegion> kept = kept_density_regions(parameters.density_regions, result.ignored_regions);
  const double h = parameters.maximum_edge_length;
  if (h <= 0.0) return std::unexpected(TetrahedralizeFailure::meshing_failed(FailedStage::EdgeLength));
  clock.lap("validation");

  const auto map = AnisotropicMap::make(anisotropies.first, anisotropies.second);
  const std::vector<Vector3> mapped = mapped_points(cage.positions, map);
  const double extent = used_extent(cage, mapped);
  if (const auto point = too_short_edge(cage, mapped, extent)) {
    return std::unexpected(TetrahedralizeFailure::meshing_failed(FailedStage::ShortEdge, *point));
  }
  const std::vector<std::uint8_t> used = used_points(cage);
  const int exponent = unit_exponent(extent);
  const std::vector<Vector3> unit = scaled_points(mapped, exponent);
  const double unit_h = std::ldexp(h, exponent);
  clock.lap("mapping");

  // Its stages lap the clock "volume meshing" within this lap.
  auto meshed = fill_in_any_numbering(volume_meshing::tetrahedralize_surface, unit, cage.triangles, unit_h, cancel, sink);
  if (!meshed) return std::unexpected(from_meshing(meshed.error(), unit, used));
  clock.lap("cage volume");

  std::vector<Vector3> positions = input_positions(cage.positions, mapped, used, exponent, map, meshed->points);
  auto cavity = density_regions::cavity_mesh::CavityMesh::create(std::move(meshed->points), std::move(positions),
                                                                 std::move(meshed->tetrahedra), meshed->triangles, map);
  if (auto remeshed =
          density_regions::remesh_density_regions(cavity, kept, h, cancel, volume_meshing::tetrahedralize_surface, sink);
      !remeshed) {
    if (remeshed.error() == TetrahedralizeError::MeshingFailed) {
      return std::unexpected(TetrahedralizeFailure::meshing_failed(FailedStage::DensityRegion));
    }
    return std::unexpected(remeshed.error());
  }
  if (volume_meshing::is_cancelled(cancel)) return std::unexpected(TetrahedralizeError::Cancelled);
  result.mesh = std::move(cavity).into_tetrahedral_mesh();
  if (result.mesh.tetrahedrons.empty()) return std::unexpected(TetrahedralizeError::NoTetrahedrons);
  clock.lap("density regions");

  // In input coordinates, where a scene will judge the tetrahedra.
  if (!flat_tetrahedra::remove_flat_tetrahedra(result.mesh, cancel)) return std::unexpected(TetrahedralizeError::Cancelled);
  clock.lap("flat repair");
  // The ratio is judged where the shapes were made: without a stretch only.
  if (!map) short_edges::collapse_short_edges(result.mesh);
  clock.lap("short-edge repair");
  if (const auto failure = final_check(result.mesh, cage.positions, used)) return std::unexpected(*failure);
  clock.lap("final check");
  return result;
}

}  // namespace vossic::tools::tetrahedralize::cage_meshing
