#include "core/tools/tetrahedralize/stages/surface_stages.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "core/tools/tetrahedralize/improvement/edge_collapse.hpp"
#include "core/tools/tetrahedralize/improvement/edge_split.hpp"
#include "core/tools/tetrahedralize/improvement/edge_swap/edge_swap.hpp"
#include "core/tools/tetrahedralize/improvement/face_swap.hpp"
#include "core/tools/tetrahedralize/kernel/containers/face_groups.hpp"
#include "core/tools/tetrahedralize/kernel/volume_mesh.hpp"
#include "core/tools/tetrahedralize/smoothing/smoothing.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {
namespace {

using Result = std::expected<void, VolumeMeshingError>;

constexpr double kLargestEdge = 1e10;
// The volume of the regular tetrahedron of unit edge.
constexpr double kRegularVolume = 0.11785113019775793;
constexpr int kStableRepairCycles = 10;
// Bounds the legality repair even while the illegal count keeps changing.
constexpr int kRepairCycleLimit = 100;
constexpr int kFinalCycles = 3;

// The points and elements a legality repair cycle works on, to tell whether a
// cycle changed anything. Positions compare bit for bit; the elements'
// legality caches are left out, as they follow from corners and point types.
struct RepairState {
  std::vector<MeshPoint> points;
  std::vector<VolumeElement> elements;

  explicit RepairState(const Mesh& mesh) : points(mesh.points()), elements(mesh.volume_elements()) {}

  bool matches(const Mesh& mesh) const {
    const auto same_point = [](const MeshPoint& a, const MeshPoint& b) {
      return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 && a.point_type == b.point_type;
    };
    const auto same_element = [](const VolumeElement& a, const VolumeElement& b) {
      return a.corners == b.corners && a.deleted == b.deleted && a.frozen == b.frozen && a.domain == b.domain;
    };
    return std::ranges::equal(points, mesh.points(), same_point) &&
           std::ranges::equal(elements, mesh.volume_elements(), same_element);
  }
};

std::size_t illegal_count(Mesh& mesh) {
  std::size_t count = 0;
  for (std::size_t e = 0; e < mesh.volume_elements().size(); ++e) {
    VolumeElement& element = mesh.volume_element(e);
    count += mesh.is_legal(element) ? 0 : 1;
  }
  return count;
}

}  // namespace

// Splits, swaps and face swaps aimed at illegal elements until none is left
// or the count stops changing. A cycle that leaves the mesh as it found it
// ends the repair at once: every further cycle would start from the same mesh
// and change nothing either, down to the same end.
Result repair_legality(Mesh& mesh, const CancelFlag& cancel, profile::Profile* sink) {
  // Legality is judged by the point types the surface gives: the points
  // the domains' fronts fixed are surface or inner points again.
  mesh.calculate_surfaces_of_node();
  std::size_t count = illegal_count(mesh);
  if (sink != nullptr) sink->add("illegal elements", count);
  if (count == 0 || mesh.volume_elements().empty()) return {};
  int stable = kStableRepairCycles;
  // No point moves in the repair, and few elements change between its
  // sweeps: the split and both swaps weigh through the memo.
  improvement::badness_memo::BadnessMemo memo;
  for (int cycle = 0; cycle < kRepairCycleLimit && stable != 0; ++cycle) {
    if (Result r = cancel_point(cancel); !r) return r;
    if (sink != nullptr) sink->add("legality repair cycles", 1);
    const RepairState before(mesh);
    // The split hands its element rows to the edge swap, and an edge swap
    // that changed nothing hands them on to the face swap.
    std::optional<improvement::swap_values::ElementRows> rows;
    if (Result r = improvement::edge_split::split_edges(mesh, ImprovementGoal::LegalityRepair, cancel, &memo, &rows);
        !r) {
      return r;
    }
    illegal_count(mesh);
    if (Result r = improvement::edge_swap::swap_edges(mesh, ImprovementGoal::LegalityRepair, cancel, rows, &memo);
        !r) {
      return r;
    }
    illegal_count(mesh);
    if (Result r = improvement::face_swap::swap_faces(mesh, ImprovementGoal::LegalityRepair, cancel, rows, &memo);
        !r) {
      return r;
    }
    if (mesh.volume_elements().empty()) return {};
    --stable;
    const std::size_t next = illegal_count(mesh);
    if (next != count) stable = kStableRepairCycles;
    count = next;
    if (count == 0 || before.matches(mesh)) return {};
  }
  return {};
}

Result improve(Mesh& mesh, const CancelFlag& cancel) {
  // The passes move and merge points by the types the surface gives them.
  mesh.calculate_surfaces_of_node();
  for (int cycle = 0; cycle < kFinalCycles; ++cycle) {
    using Step = Result (*)(Mesh&, const CancelFlag&);
    static constexpr Step kSteps[] = {
        [](Mesh& m, const CancelFlag& c) { return improvement::edge_collapse::collapse_edges(m, c); },
        [](Mesh& m, const CancelFlag& c) { return smoothing::smooth_points(m, c); },
        [](Mesh& m, const CancelFlag& c) {
          return improvement::edge_split::split_edges(m, ImprovementGoal::FinalImprovement, c);
        },
        [](Mesh& m, const CancelFlag& c) { return smoothing::smooth_points(m, c); },
        [](Mesh& m, const CancelFlag& c) {
          // An edge swap that changed nothing hands its element rows on.
          std::optional<improvement::swap_values::ElementRows> rows;
          if (Result r = improvement::edge_swap::swap_edges(m, ImprovementGoal::FinalImprovement, c, rows); !r) {
            return r;
          }
          if (Result r = cancel_point(c); !r) return r;
          return improvement::face_swap::swap_faces(m, ImprovementGoal::FinalImprovement, c, rows);
        },
        [](Mesh& m, const CancelFlag& c) { return smoothing::smooth_points(m, c); },
    };
    for (const Step step : kSteps) {
      if (Result r = cancel_point(cancel); !r) return r;
      if (Result r = step(mesh, cancel); !r) return r;
    }
  }
  return cancel_point(cancel);
}

// A corner of the first surface element that is not exactly one boundary
// face of the volume elements, or of any surface element when some face lies
// on three elements or the boundary has faces beyond the surface. A stage
// that confused nearly coincident points can leave a closed complex that
// misses part of the volume; it must not pass as a mesh.
std::optional<Vector3> lost_boundary(const Mesh& mesh) {
  if (mesh.volume_elements().empty()) return std::nullopt;
  const auto key = [](PointIndex a, PointIndex b, PointIndex c) {
    std::array<std::uint32_t, 3> k{a, b, c};
    std::sort(k.begin(), k.end());
    return k;
  };
  // How many elements hold each surface element's face.
  IndexTupleMap<3, std::uint32_t> surface_counts;
  for (const SurfaceElement& s : mesh.surface_elements()) {
    surface_counts.insert(key(s.corners[0], s.corners[1], s.corners[2]), 0);
  }
  std::size_t boundary = 0;
  bool manifold = true;
  containers::face_groups::for_each_face_group(
      mesh.volume_elements().size(), static_cast<std::uint32_t>(mesh.points().size()),
      [&](std::size_t i) -> const std::array<PointIndex, 4>& { return mesh.volume_element(i).corners; },
      [&](std::span<const containers::face_groups::FaceSlot> group) {
        boundary += group.size() == 1 ? 1 : 0;
        manifold = manifold && group.size() <= 2;
        // A surface face inside the volume fails as its count of 0 does: the
        // inner faces, nearly all of them, need no lookup.
        if (group.size() == 2) return;
        if (std::uint32_t* count = surface_counts.get_mut(group.front().corners)) {
          *count = static_cast<std::uint32_t>(group.size());
        }
      });
  for (const SurfaceElement& s : mesh.surface_elements()) {
    if (*surface_counts.get(key(s.corners[0], s.corners[1], s.corners[2])) != 1) return mesh.position(s.corners[0]);
  }
  if (!manifold || boundary != mesh.surface_elements().size()) {
    return mesh.surface_elements().empty() ? Vector3{} : mesh.position(mesh.surface_elements().front().corners[0]);
  }
  return std::nullopt;
}

std::expected<Mesh, VolumeMeshingError> working_mesh(std::span<const Vector3> points,
                                                     std::span<const std::array<std::uint32_t, 3>> triangles, double h) {
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    for (const std::uint32_t c : triangles[t]) {
      if (c >= points.size()) return std::unexpected(VolumeMeshingError::triangle_out_of_range(static_cast<std::uint32_t>(t)));
    }
  }
  if (0.0 >= h) return std::unexpected(VolumeMeshingErrorCode::NonPositiveEdgeLength);
  Mesh mesh;
  for (const Vector3& p : points) mesh.add_point(p);
  mesh.add_face_descriptor({1, 0});
  for (const auto& t : triangles) mesh.add_surface_element({{t[0] + 1, t[1] + 1, t[2] + 1}, 1});
  return mesh;
}

double edge_length(double h) { return std::isnan(h) ? kLargestEdge : std::min(h, kLargestEdge); }

std::expected<std::uint32_t, VolumeMeshingError> checked_domains(Mesh& mesh, double h) {
  if (const auto crossing = mesh.first_overlapping_element()) {
    return std::unexpected(VolumeMeshingError::surface_overlaps(*crossing));
  }
  std::uint32_t domains = 0;
  for (const FaceDescriptor& d : mesh.face_descriptors()) domains = std::max({domains, d.inner_domain, d.outer_domain});
  bool consistent = true;
  for (std::uint32_t d = 1; d <= domains; ++d) {
    mesh.find_open_elements(d);
    if (!mesh.boundary_is_consistent()) consistent = false;
  }
  if (!consistent) return std::unexpected(VolumeMeshingErrorCode::InconsistentSurface);

  double sum = 0.0;
  for (const SurfaceElement& s : mesh.surface_elements()) {
    sum += mesh.position(s.corners[0]).dot(mesh.position(s.corners[1]).cross(mesh.position(s.corners[2])));
  }
  const double volume = std::abs(sum) / 6.0;
  const double edge = edge_length(h);
  if (volume / (edge * edge * edge * kRegularVolume) > kMaximumExpectedElements) {
    return std::unexpected(VolumeMeshingErrorCode::TooManyElements);
  }
  return domains;
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing
