/*
 * Runs the surface checks one after another, with all of them appending to one shared issue list.
 * Bad limits and unreadable face loops return an error before any check starts. The order is more
 * than presentation: the orientation check runs last because it depends on what the earlier checks
 * put in the list, and on the islands and crossings found just before it.
 */
#include "core/tools/mesh_verification/verify_surface.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/tools/mesh_verification/convexity.hpp"
#include "core/tools/mesh_verification/face_checks.hpp"
#include "core/tools/mesh_verification/islands.hpp"
#include "core/tools/mesh_verification/orientation.hpp"
#include "core/tools/mesh_verification/self_intersection.hpp"
#include "core/tools/mesh_verification/surface.hpp"
#include "core/tools/mesh_verification/topology_checks.hpp"
#include "core/tools/mesh_verification/uv_checks.hpp"

namespace vossic::tools::mesh_verification {

namespace {

constexpr double radians_per_degree = 0.017453292519943295;
// uv_checks applies its own limit of two as well, so raising this one alone changes nothing.
constexpr std::size_t uv_channel_limit = 2;

// Comparisons with NaN are false, so a NaN limit would silently decide a check instead of failing.
// An absent uv_tolerance is accepted, as it only turns the affine check off.
bool finite_checks(const MeshChecks& checks) {
  return std::isfinite(checks.minimum_angle) && std::isfinite(checks.degeneracy_tolerance) &&
         std::isfinite(checks.planarity_tolerance) && (!checks.uv_tolerance || std::isfinite(*checks.uv_tolerance));
}

// Orientation needs every edge between exactly two faces that agree in
// winding, and faces that cross neither each other nor themselves. Notes
// about a face's shape (small angles, close corners, bends, concave corners,
// holes, UVs) leave it sound, so they must not hide an inward solid.
bool keeps_orientation_away(const MeshIssue& issue) {
  using namespace mesh_issue;
  // Issue kinds not listed here do not block the orientation check, so a new kind that breaks one
  // of these conditions must be added.
  return std::holds_alternative<OpenEdge>(issue) || std::holds_alternative<NonManifoldEdge>(issue) ||
         std::holds_alternative<InconsistentWinding>(issue) || std::holds_alternative<ZeroLengthEdge>(issue) ||
         std::holds_alternative<TangledFace>(issue) || std::holds_alternative<SelfIntersection>(issue);
}

}  // namespace

Result<MeshIssues> verify_surface(const SurfaceMesh& mesh, std::span<const face_loops::FaceHole> holes,
                                  const MeshChecks& checks) {
  if (!finite_checks(checks)) return std::unexpected(ErrorKind::NonFiniteValue);
  auto loops = face_loops::face_loops(mesh, holes);
  if (!loops) return std::unexpected(loops.error());
  const Surface surface = Surface::build(mesh.positions, mesh.polygon_vertices, *loops);

  MeshIssues issues;
  topology_checks::topology_issues(surface, checks.closed, issues);
  face_checks::degeneracy_issues(surface, issues, checks.degeneracy_tolerance);
  // The limit is given in degrees and passed on in radians: 30 becomes about 0.5236.
  face_checks::small_angle_issues(surface, issues, checks.minimum_angle * radians_per_degree);
  face_checks::non_planar_issues(surface, issues, checks.planarity_tolerance);
  // Computed once for both the convexity and the UV checks. UvInput holds only a span of it, so it
  // must outlive that call.
  const std::vector<Vector2> planar = convexity::planar_positions(surface);
  convexity::convexity_issues(surface, planar, checks.report_concave_faces, issues);
  // Either setting starts the pass. With only the tolerance set, no corner is marked coincident
  // and all of them take part in the affine check.
  if (checks.uv_checks || checks.uv_tolerance) {
    // The clamp keeps first(channels) within the span when the mesh has fewer than two channels,
    // or none.
    const std::size_t channels = std::min(mesh.uv_channels.size(), uv_channel_limit);
    const uv_checks::UvInput input{checks.uv_tolerance, std::span(mesh.uv_channels).first(channels), planar,
                                   checks.planarity_tolerance, checks.uv_checks};
    uv_checks::uv_issues(surface, input, issues);
  }
  face_checks::hole_issues(surface, issues);

  // Turning self-intersection off also skips orientation, even for a closed surface, because that
  // check needs the islands and crossings computed below.
  if (checks.self_intersection == SelfIntersectionMode::Off) return issues;
  const Islands islands = Islands::of(surface);
  const bool report_all = checks.self_intersection == SelfIntersectionMode::All;
  const auto crossing_islands = self_intersection::self_intersection_issues(surface, islands, report_all, issues);
  // Orientation is only meaningful on a closed surface whose edges and faces
  // are sound.
  if (checks.closed && !surface.faces.empty() && std::none_of(issues.begin(), issues.end(), keeps_orientation_away)) {
    ShuffledGenerator rays = orientation::initial_ray_generator();
    orientation::orientation_issues(surface, islands, crossing_islands, rays, issues);
  }
  return issues;
}

}  // namespace vossic::tools::mesh_verification
