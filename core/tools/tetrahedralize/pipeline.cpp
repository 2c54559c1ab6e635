#include "core/tools/tetrahedralize/pipeline.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/density_regions/cavity_mesh.hpp"
#include "core/tools/tetrahedralize/density_regions/remesh.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/exact_orientation.hpp"
#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/flat_tetrahedra.hpp"
#include "core/tools/tetrahedralize/repairs/short_edges.hpp"
#include "core/tools/tetrahedralize/stages/canonical_order.hpp"
#include "core/tools/tetrahedralize/stages/shell_nesting.hpp"
#include "core/tools/tetrahedralize/stages/volume_mesh.hpp"

namespace vossic::tools::tetrahedralize::cage_meshing {
namespace {

bool has_nan(const Anisotropy& a) {
  return std::isnan(a.factor) || std::isnan(a.direction.x) || std::isnan(a.direction.y) || std::isnan(a.direction.z);
}

bool finite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The first fault of a cage that must be closed (every edge used once in
// each direction), outward (positive enclosed volume) and made of triangles
// with distinct in-range corners, whose shells bound each point of the solid
// once, with the indices that locate it.
std::optional<TetrahedralizeFailure> cage_fault(const triangle_mesh::TriangleMesh& cage) {
  const auto invalid = [](std::uint32_t first, std::uint32_t second) {
    return TetrahedralizeFailure{TetrahedralizeError::InvalidCage, first, second};
  };
  for (std::size_t k = 0; k < cage.positions.size(); ++k) {
    if (!finite(cage.positions[k])) return invalid(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k));
  }
  // The directed edges sorted, so that an edge's uses are counted by a
  // search instead of an ordered map of every edge.
  using Edge = std::pair<std::uint32_t, std::uint32_t>;
  std::vector<Edge> edges;
  edges.reserve(3 * cage.triangles.size());
  for (std::size_t t = 0; t < cage.triangles.size(); ++t) {
    const auto [a, b, c] = cage.triangles[t];
    const bool repeated = a == b || b == c || a == c;
    const bool missing = a >= cage.positions.size() || b >= cage.positions.size() || c >= cage.positions.size();
    if (repeated || missing) return invalid(static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(t));
    edges.insert(edges.end(), {{a, b}, {b, c}, {c, a}});
  }
  std::sort(edges.begin(), edges.end());
  const auto uses = [&](const Edge& edge) {
    const auto [first, last] = std::equal_range(edges.begin(), edges.end(), edge);
    return last - first;
  };
  // Doubled and open edges are reported in the order of the triangles, so
  // the first one a host meets walking its triangles is the one named.
  for (const auto& [a, b, c] : cage.triangles) {
    for (const auto& [from, to] : {Edge{a, b}, Edge{b, c}, Edge{c, a}}) {
      if (uses({from, to}) != 1 || uses({to, from}) != 1) return invalid(from, to);
    }
  }
  double sum = 0.0;
  for (const auto& [a, b, c] : cage.triangles) {
    sum += cage.positions[a].dot(cage.positions[b].cross(cage.positions[c]));
  }
  if (!(sum > 0.0)) return invalid(0, 0);
  if (const auto shell = shell_nesting::misnested_shell(cage)) return invalid(*shell, *shell);
  return std::nullopt;
}

// The used cage point nearest to `place` (the first of equals); 0 when no
// point is used.
std::uint32_t nearest_used_point(const std::vector<Vector3>& points, const std::vector<std::uint8_t>& used,
                                 const Vector3& place) {
  std::uint32_t nearest = 0;
  double best = INFINITY;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const double d = (points[k] - place).length_squared();
    if (used[k] != 0 && d < best) {
      best = d;
      nearest = static_cast<std::uint32_t>(k);
    }
  }
  return nearest;
}

// The mesher's size grading and rule tests resolve lengths down to about a
// billionth of the cage: a cage edge shorter than this share of the cage's
// extent (both in the meshing space) is refused before any meshing, naming
// the edge's first point, instead of after minutes of front passes.
constexpr double kShortestEdgeShare = 2e-9;

// The largest side of the used points' box.
double used_extent(const triangle_mesh::TriangleMesh& cage, const std::vector<Vector3>& mapped) {
  Vector3 lower{INFINITY, INFINITY, INFINITY};
  Vector3 upper{-INFINITY, -INFINITY, -INFINITY};
  for (const auto& t : cage.triangles) {
    for (const std::uint32_t c : t) {
      for (int axis = 0; axis < 3; ++axis) {
        lower[axis] = std::min(lower[axis], mapped[c][axis]);
        upper[axis] = std::max(upper[axis], mapped[c][axis]);
      }
    }
  }
  return std::max({upper.x - lower.x, upper.y - lower.y, upper.z - lower.z});
}

std::optional<std::uint32_t> too_short_edge(const triangle_mesh::TriangleMesh& cage, const std::vector<Vector3>& mapped,
                                            double extent) {
  if (!std::isfinite(extent)) return std::nullopt;  // the size boxes refuse such a cage
  for (const auto& t : cage.triangles) {
    for (int k = 0; k < 3; ++k) {
      if ((mapped[t[k]] - mapped[t[(k + 1) % 3]]).length() < kShortestEdgeShare * extent) return t[k];
    }
  }
  return std::nullopt;
}

TetrahedralizeFailure from_meshing(const VolumeMeshingError& error, const std::vector<Vector3>& mapped,
                                   const std::vector<std::uint8_t>& used) {
  switch (error.code()) {
    case VolumeMeshingErrorCode::Cancelled: return TetrahedralizeError::Cancelled;
    case VolumeMeshingErrorCode::SurfaceOverlaps:
    case VolumeMeshingErrorCode::TriangleOutOfRange:
      return {TetrahedralizeError::InvalidCage, error.position(), error.position()};
    case VolumeMeshingErrorCode::InconsistentSurface: return TetrahedralizeError::InvalidCage;
    case VolumeMeshingErrorCode::TooManyElements: return TetrahedralizeError::EdgeLengthTooSmall;
    case VolumeMeshingErrorCode::OpenElementsRemain:
      return TetrahedralizeFailure::meshing_failed(FailedStage::FrontPasses,
                                                   nearest_used_point(mapped, used, error.place()));
    case VolumeMeshingErrorCode::NonPositiveEdgeLength:
      return TetrahedralizeFailure::meshing_failed(FailedStage::EdgeLength);
    case VolumeMeshingErrorCode::Internal:
      if (error.text() == volume_meshing::kBeyondSizeRange) return TetrahedralizeFailure::meshing_failed(FailedStage::SizeRange);
      if (error.text() == volume_meshing::kBoundaryLost) {
        return TetrahedralizeFailure::meshing_failed(FailedStage::FinalCheck, nearest_used_point(mapped, used, error.place()));
      }
      return TetrahedralizeFailure::meshing_failed(FailedStage::Internal);
  }
  return TetrahedralizeError::MeshingFailed;
}

// Failures of the meshing stages themselves, whose paths follow the
// numbering; faults of the cage and refusals by size are the same in any.
bool numbering_may_matter(const VolumeMeshingError& error) {
  if (error.code() == VolumeMeshingErrorCode::OpenElementsRemain) return true;
  return error.code() == VolumeMeshingErrorCode::Internal && error.text() != volume_meshing::kBeyondSizeRange;
}

Vector3 multiply(const math::Matrix3& m, const Vector3& v) { return m * v; }

// The meshing stages judge some lengths and volumes against fixed
// tolerances. They mesh the cage scaled by the power of two that brings its
// extent into [1, 2): exact, so a cage and every power-of-two scaling of it
// take the same path, and the mesh comes back scaled exactly. 0 for an
// extent of 0 or beyond the doubles.
int unit_exponent(double extent) { return extent > 0.0 && std::isfinite(extent) ? -std::ilogb(extent) : 0; }

Vector3 scaled(const Vector3& p, int exponent) {
  return {std::ldexp(p.x, exponent), std::ldexp(p.y, exponent), std::ldexp(p.z, exponent)};
}

// The first tetrahedron that is not validly oriented by the library's rule.
std::optional<std::size_t> first_invalid(const TetrahedralMesh& mesh) {
  for (std::size_t k = 0; k < mesh.tetrahedrons.size(); ++k) {
    const auto& t = mesh.tetrahedrons[k];
    if (!exact_orientation::is_validly_oriented(mesh.positions[t[0]], mesh.positions[t[1]], mesh.positions[t[2]],
                                                mesh.positions[t[3]])) {
      return k;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string_view message(TetrahedralizeError error) {
  switch (error) {
    case TetrahedralizeError::BadScales: return "bad scales";
    case TetrahedralizeError::Cancelled: return "cancelled";
    case TetrahedralizeError::MeshingFailed: return "meshing failed";
    case TetrahedralizeError::NoTetrahedrons: return "no tetrahedrons";
    case TetrahedralizeError::InvalidCage: return "cage not closed, outward and free of self-intersections";
    case TetrahedralizeError::EdgeLengthTooSmall: return "maximum edge length too small for the volume";
  }
  return "meshing failed";
}

std::expected<Tetrahedralization, TetrahedralizeFailure> tetrahedralize(const triangle_mesh::TriangleMesh& cage,
                                                                        const TetrahedralizeParameters& parameters,
                                                                        const CancelFlag& cancel) {
  const auto anisotropies = Anisotropy::clamped(parameters.anisotropies);
  if (has_nan(anisotropies.first) || has_nan(anisotropies.second)) return std::unexpected(TetrahedralizeError::BadScales);
  if (cage.triangles.empty()) return std::unexpected(TetrahedralizeError::InvalidCage);
  if (const auto fault = cage_fault(cage)) return std::unexpected(*fault);

  Tetrahedralization result;
  std::vector<DensityRegion> kept;
  for (std::size_t i = 0; i < parameters.density_regions.size(); ++i) {
    const DensityRegion& region = parameters.density_regions[i];
    const bool ignored = region.points.size() < 4 ||
                         !std::all_of(region.points.begin(), region.points.end(), finite) || std::isnan(region.scale);
    if (ignored) {
      result.ignored_regions.push_back(i);
    } else {
      kept.push_back({region.points, region.scale > 0.0 ? region.scale : 1.0});
    }
  }
  const double h = parameters.maximum_edge_length;
  if (h <= 0.0) return std::unexpected(TetrahedralizeFailure::meshing_failed(FailedStage::EdgeLength));

  const auto map = AnisotropicMap::make(anisotropies.first, anisotropies.second);
  std::vector<Vector3> mapped;
  mapped.reserve(cage.positions.size());
  for (const Vector3& p : cage.positions) mapped.push_back(map ? multiply(map->inverse, p) : p);
  const double extent = used_extent(cage, mapped);
  if (const auto point = too_short_edge(cage, mapped, extent)) {
    return std::unexpected(TetrahedralizeFailure::meshing_failed(FailedStage::ShortEdge, *point));
  }
  std::vector<std::uint8_t> used(cage.positions.size(), 0);
  for (const auto& t : cage.triangles) {
    for (const std::uint32_t c : t) used[c] = 1;
  }
  const int exponent = unit_exponent(extent);
  std::vector<Vector3> unit;
  unit.reserve(mapped.size());
  for (const Vector3& p : mapped) unit.push_back(scaled(p, exponent));
  const double unit_h = std::ldexp(h, exponent);
  auto meshed = volume_meshing::tetrahedralize_surface(unit, cage.triangles, unit_h, cancel);
  if (!meshed && numbering_may_matter(meshed.error())) {
    // Where the stages found no way in the host's numbering, the canonical
    // one, the same for every numbering of the cage, takes other paths: a
    // cage that meshes in it meshes however it is numbered.
    const auto canonical = canonical_order::canonical_cage(unit, cage.triangles);
    if (!canonical.same_as_given) {
      auto again = volume_meshing::tetrahedralize_surface(canonical.points, canonical.triangles, unit_h, cancel);
      if (again) {
        meshed = canonical_order::in_given_numbering(std::move(*again), canonical, unit, cage.triangles);
      } else if (again.error().code() == VolumeMeshingErrorCode::Cancelled) {
        meshed = std::move(again);
      }
    }
  }
  if (!meshed) return std::unexpected(from_meshing(meshed.error(), unit, used));

  std::vector<Vector3> positions;
  for (std::size_t k = 0; k < cage.positions.size(); ++k) {
    if (used[k] != 0) {
      positions.push_back(cage.positions[k]);
      // The cage points as mapped, bit for bit; the inner points scaled back.
      meshed->points[positions.size() - 1] = mapped[k];
    }
  }
  const std::size_t used_count = positions.size();
  for (std::size_t k = used_count; k < meshed->points.size(); ++k) meshed->points[k] = scaled(meshed->points[k], -exponent);
  for (std::size_t k = used_count; k < meshed->points.size(); ++k) {
    positions.push_back(map ? multiply(map->forward, meshed->points[k]) : meshed->points[k]);
  }
  auto cavity = density_regions::cavity_mesh::CavityMesh::create(std::move(meshed->points), std::move(positions),
                                                                 std::move(meshed->tetrahedra), meshed->triangles, map);
  if (auto remeshed = density_regions::remesh_density_regions(cavity, kept, h, cancel); !remeshed) {
    if (remeshed.error() == TetrahedralizeError::MeshingFailed) {
      return std::unexpected(TetrahedralizeFailure::meshing_failed(FailedStage::DensityRegion));
    }
    return std::unexpected(remeshed.error());
  }
  if (volume_meshing::is_cancelled(cancel)) return std::unexpected(TetrahedralizeError::Cancelled);
  result.mesh = std::move(cavity).into_tetrahedral_mesh();
  if (result.mesh.tetrahedrons.empty()) return std::unexpected(TetrahedralizeError::NoTetrahedrons);
  // In input coordinates, where a scene will judge the tetrahedra.
  if (!flat_tetrahedra::remove_flat_tetrahedra(result.mesh, cancel)) {
    return std::unexpected(TetrahedralizeError::Cancelled);
  }
  // The ratio is judged where the shapes were made: without a stretch only.
  if (!map) short_edges::collapse_short_edges(result.mesh);
  if (const auto bad = first_invalid(result.mesh)) {
    const auto& t = result.mesh.tetrahedrons[*bad];
    Vector3 centre{};
    for (const std::uint32_t c : t) centre = centre + result.mesh.positions[c] * 0.25;
    return std::unexpected(
        TetrahedralizeFailure::meshing_failed(FailedStage::FinalCheck, nearest_used_point(cage.positions, used, centre)));
  }
  return result;
}

}  // namespace vossic::tools::tetrahedralize::cage_meshing
