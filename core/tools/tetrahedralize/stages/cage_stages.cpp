/*
 * Judges a cage before meshing, carries its points into the mesher's space and back, and turns
 * failures into refusals that name a cage index. Points go through the map's inverse, then through
 * a power-of-two scaling, and the fill works on the result; generated points return by the
 * opposite exponent first and the forward map second, so both directions need the same map and
 * exponent. The cage check has to pass first, because the later functions index points by triangle
 * corner without a range test. The flags of used points tie the steps together: they decide which
 * points lead the finished list and which may locate a failure.
 */
#include "core/tools/tetrahedralize/stages/cage_stages.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/geometry/exact_orientation.hpp"
#include "core/tools/tetrahedralize/stages/canonical_order.hpp"
#include "core/tools/tetrahedralize/stages/shell_nesting.hpp"

namespace vossic::tools::tetrahedralize::cage_meshing {
namespace {

// Failures of the meshing stages themselves, whose paths follow the
// numbering; faults of the cage and refusals by size are the same in any.
bool numbering_may_matter(const VolumeMeshingError& error) {
  // Any other code returns false, so a cancelled or oversized fill is not run a second time.
  const VolumeMeshingErrorCode code = error.code();
  return code == VolumeMeshingErrorCode::OpenElementsRemain || code == VolumeMeshingErrorCode::Internal ||
         code == VolumeMeshingErrorCode::BoundaryLost;
}

bool finite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The mesher's size grading and rule tests resolve lengths down to about a
// billionth of the cage: a cage edge shorter than this share of the cage's
// extent (both in the meshing space) is refused before any meshing, naming
// the edge's first point, instead of after minutes of front passes.
constexpr double kShortestEdgeShare = 2e-9;


Vector3 multiply(const math::Matrix3& m, const Vector3& v) { return m * v; }

}  // namespace

// Only NaN is caught: an infinite or zero factor or direction returns false here.
bool has_nan(const Anisotropy& a) {
  return std::isnan(a.factor) || std::isnan(a.direction.x) || std::isnan(a.direction.y) || std::isnan(a.direction.z);
}

std::optional<TetrahedralizeFailure> cage_fault(const triangle_mesh::TriangleMesh& cage) {
  // What the two indices mean depends on the fault: a point twice, a triangle twice, the two ends
  // of an edge, a shell's index twice, or 0 and 0 where the fault has no single place.
  const auto invalid = [](std::uint32_t first, std::uint32_t second) {
    return TetrahedralizeFailure{TetrahedralizeError::InvalidCage, first, second};
  };
  // Unused points are tested too, so one infinite coordinate refuses the cage even if no triangle
  // refers to it.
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
    // Returning here keeps bad corners out of the edge list and out of the volume sum below, which
    // reads positions without a range test.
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
      // Both directions must occur exactly once. A lone triangle 0, 1, 2 has 0→1 once but 1→0
      // never, so it is refused with 0 and 1; triangles 0, 1, 2 and 0, 1, 3 use 0→1 twice, which
      // means they are wound against each other.
      if (uses({from, to}) != 1 || uses({to, from}) != 1) return invalid(from, to);
    }
  }
  // Each term is six times the signed volume of the tetrahedron between the origin and a triangle.
  // The surface is known to be closed by now, so the total does not depend on where the origin
  // lies. For the tetrahedron of the origin and the three unit points, only the face opposite the
  // origin contributes, giving 1, six times its volume of 1/6.
  double sum = 0.0;
  for (const auto& [a, b, c] : cage.triangles) {
    sum += cage.positions[a].dot(cage.positions[b].cross(cage.positions[c]));
  }
  // Written as a negation so that a NaN sum, which overflowing products can produce, is refused
  // together with zero and inward volumes.
  if (!(sum > 0.0)) return invalid(0, 0);
  // Runs last, on a cage already known to be closed, in range and of positive total volume.
  if (const auto shell = shell_nesting::misnested_shell(cage)) return invalid(*shell, *shell);
  return std::nullopt;
}

std::vector<DensityRegion> kept_density_regions(const std::vector<DensityRegion>& regions,
                                                std::vector<std::uint64_t>& ignored) {
  std::vector<DensityRegion> kept;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const DensityRegion& region = regions[i];
    const bool ignore = region.points.size() < 4 || !std::all_of(region.points.begin(), region.points.end(), finite) ||
                        std::isnan(region.scale);
    if (ignore) {
      // Appended without clearing, so entries the caller already had stay in front.
      ignored.push_back(i);
    } else {
      kept.push_back({region.points, region.scale > 0.0 ? region.scale : 1.0});
    }
  }
  return kept;
}

std::vector<Vector3> mapped_points(const std::vector<Vector3>& points, const std::optional<AnisotropicMap>& map) {
  std::vector<Vector3> mapped;
  mapped.reserve(points.size());
  // Unused points are mapped as well, which keeps the indices equal to the cage's.
  for (const Vector3& p : points) mapped.push_back(map ? multiply(map->inverse, p) : p);
  return mapped;
}

double used_extent(const triangle_mesh::TriangleMesh& cage, const std::vector<Vector3>& mapped) {
  // The box starts inverted so that the first used point sets both bounds. With no triangles the
  // result is minus infinity, which the edge test and the unit exponent both treat as not finite.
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
      // The modulo closes the triangle: k = 2 measures from the third corner back to the first. At
      // an extent of 10 the limit is 2e-8. The comparison is strict, so an extent of 0 refuses
      // nothing.
      if ((mapped[t[k]] - mapped[t[(k + 1) % 3]]).length() < kShortestEdgeShare * extent) return t[k];
    }
  }
  return std::nullopt;
}

// An extent of 10 has the binary exponent 3, so the result is -3 and 10 becomes 1.25; 0.3 gives 2
// and becomes 1.2. The guard also keeps the special values ilogb returns for zero and infinity
// from being negated.
int unit_exponent(double extent) { return extent > 0.0 && std::isfinite(extent) ? -std::ilogb(extent) : 0; }

Vector3 scaled(const Vector3& p, int exponent) {
  // ldexp changes only the binary exponent, so scaling there and back restores the same bits
  // unless a value overflows or falls into the subnormal range.
  return {std::ldexp(p.x, exponent), std::ldexp(p.y, exponent), std::ldexp(p.z, exponent)};
}

std::vector<Vector3> scaled_points(const std::vector<Vector3>& points, int exponent) {
  std::vector<Vector3> result;
  result.reserve(points.size());
  for (const Vector3& p : points) result.push_back(scaled(p, exponent));
  return result;
}

std::expected<VolumeMesh, VolumeMeshingError> fill_in_any_numbering(VolumeFill fill, const std::vector<Vector3>& unit,
                                                                    const std::vector<std::array<std::uint32_t, 3>>& triangles,
                                                                    double unit_h, const CancelFlag& cancel,
                                                                    profile::Profile* sink) {
  auto meshed = fill(unit, triangles, unit_h, cancel, sink);
  if (!meshed && numbering_may_matter(meshed.error())) {
    // Where the stages found no way in the host's numbering, the canonical
    // one, the same for every numbering of the cage, takes other paths: a
    // cage that meshes in it meshes however it is numbered.
    const auto canonical = canonical_order::canonical_cage(unit, triangles);
    // When the numbering is already canonical, a second fill would only repeat the same input.
    if (!canonical.same_as_given) {
      auto again = fill(canonical.points, canonical.triangles, unit_h, cancel, sink);
      if (again) {
        meshed = canonical_order::in_given_numbering(std::move(*again), canonical, unit, triangles);
      } else if (again.error().code() == VolumeMeshingErrorCode::Cancelled) {
        meshed = std::move(again);
      }
    }
  }
  return meshed;
}

std::vector<std::uint8_t> used_points(const triangle_mesh::TriangleMesh& cage) {
  std::vector<std::uint8_t> used(cage.positions.size(), 0);
  for (const auto& t : cage.triangles) {
    for (const std::uint32_t c : t) used[c] = 1;
  }
  return used;
}

std::vector<Vector3> input_positions(const std::vector<Vector3>& cage_points, const std::vector<Vector3>& mapped,
                                     const std::vector<std::uint8_t>& used, int exponent,
                                     const std::optional<AnisotropicMap>& map, std::vector<Vector3>& meshed) {
  // Expects `meshed` to begin with the used cage points in their given order, followed by the
  // generated ones.
  std::vector<Vector3> positions;
  for (std::size_t k = 0; k < cage_points.size(); ++k) {
    if (used[k] != 0) {
      positions.push_back(cage_points[k]);
      // The cage points as mapped, bit for bit; the inner points scaled back.
      meshed[positions.size() - 1] = mapped[k];
    }
  }
  const std::size_t used_count = positions.size();
  // The scaling must be undone before the next loop, since the forward map expects unscaled
  // meshing-space points.
  for (std::size_t k = used_count; k < meshed.size(); ++k) meshed[k] = scaled(meshed[k], -exponent);
  for (std::size_t k = used_count; k < meshed.size(); ++k) {
    positions.push_back(map ? multiply(map->forward, meshed[k]) : meshed[k]);
  }
  return positions;
}

// `points` and `place` must be in the same space, and `used` must run parallel to `points`. A NaN
// distance never compares as smaller, so a place that is not a number yields 0.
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

TetrahedralizeFailure from_meshing(const VolumeMeshingError& error, const std::vector<Vector3>& mapped,
                                   const std::vector<std::uint8_t>& used) {
  // There is no default case; the return after the switch is reached only by a code that has no
  // case of its own.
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
    case VolumeMeshingErrorCode::BeyondSizeRange: return TetrahedralizeFailure::meshing_failed(FailedStage::SizeRange);
    case VolumeMeshingErrorCode::BoundaryLost:
      return TetrahedralizeFailure::meshing_failed(FailedStage::FinalCheck, nearest_used_point(mapped, used, error.place()));
    case VolumeMeshingErrorCode::Internal: return TetrahedralizeFailure::meshing_failed(FailedStage::Internal);
  }
  return TetrahedralizeError::MeshingFailed;
}

// The mesh and `cage_points` must share one coordinate space. The test reads the final positions
// because mapping points back rounds them, which can flatten or invert a thin tetrahedron.
std::optional<TetrahedralizeFailure> final_check(const TetrahedralMesh& mesh, const std::vector<Vector3>& cage_points,
                                                 const std::vector<std::uint8_t>& used) {
  for (const auto& t : mesh.tetrahedrons) {
    if (!geometry::exact_orientation::is_validly_oriented(mesh.positions[t[0]], mesh.positions[t[1]],
                                                          mesh.positions[t[2]], mesh.positions[t[3]])) {
      Vector3 centre{};
      // Each corner is weighted before it is added, so large coordinates do not overflow in the
      // sum.
      for (const std::uint32_t c : t) centre = centre + mesh.positions[c] * 0.25;
      return TetrahedralizeFailure::meshing_failed(FailedStage::FinalCheck, nearest_used_point(cage_points, used, centre));
    }
  }
  return std::nullopt;
}

}  // namespace vossic::tools::tetrahedralize::cage_meshing
