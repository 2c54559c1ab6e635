#include "core/tools/autocage/autocage.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/tools/autocage/cage_shape.hpp"
#include "core/tools/autocage/size_estimate.hpp"

namespace vossic::tools::autocage {
namespace {

// Faces whose edge would fall below this (in normalised units, where the
// input spans 2) are too small for the grids and tolerances.
constexpr double kSmallestEdge = 0.00428;
// Restarts step the face area up by a hundredth, at most this many times.
constexpr int kMaxRestarts = 7;
constexpr double kRestartStep = 100.0;
// Growth steps the budget allows per expected face, and its floor.
constexpr double kStepsPerFace = 1000.0;
constexpr double kLeastFaces = 100.0;
constexpr int kWarmUpSteps = 40;

// The face area that cuts a volume into `count` cubes: six faces of the
// cube's side s = (volume / count)^(1/3), taken as exp(ln(·)/3).
double cube_face_area(double volume, std::int32_t count) {
  const double s = std::exp(std::log(volume / count) / 3.0);
  return 6.0 * s * s;
}

bool cancelled(const CancelFlag& cancel) { return cancel.load(std::memory_order_relaxed) != 0; }

std::uint64_t step_budget(double boundary_area, double area) {
  const double faces = boundary_area / area;
  const double steps = (std::isnan(faces) ? kLeastFaces : std::max(faces, kLeastFaces)) * kStepsPerFace;
  constexpr double largest = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
  return steps >= largest ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(steps);
}

}  // namespace

bool is_closed(const triangle_mesh::TriangleMesh& mesh) {
  if (mesh.triangles.size() < 4) return false;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  edges.reserve(mesh.triangles.size() * 3);
  for (const auto& t : mesh.triangles) {
    for (int i = 0; i < 3; ++i) edges.emplace_back(std::minmax(t[i], t[(i + 1) % 3]));
  }
  std::sort(edges.begin(), edges.end());
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t j = i;
    while (j < edges.size() && edges[j] == edges[i]) ++j;
    if (j - i != 2) return false;
    i = j;
  }
  return true;
}

std::optional<CageGrowth> seeded_growth(const InputSurface& surface, double area, double gap, const CancelFlag& cancel) {
  CageGrowth warm_up(surface, std::nullopt, area, gap);
  for (int i = 0; i < kWarmUpSteps; ++i) {
    if (cancelled(cancel)) return std::nullopt;
    warm_up.step();
  }
  if (warm_up.front.live_faces.empty()) return CageGrowth(surface, std::nullopt, area, gap);
  // The face that hugs the input most closely seeds the real growth.
  std::optional<Triangle> best;
  double best_sum = 0.0;
  for (std::size_t f : warm_up.front.live_faces) {
    const Triangle p = warm_up.front.face_corners(f);
    const Vector3 q = (p[0] + p[1] + p[2]) / 3.0;
    const double sum = warm_up.distance(p[0]) + warm_up.distance(q) + warm_up.distance(p[1]) + warm_up.distance(p[2]);
    if (!best || sum < best_sum) {
      best = p;
      best_sum = sum;
    }
  }
  return CageGrowth(surface, best, area, gap);
}

triangle_mesh::TriangleMesh finished_cage(triangle_mesh::TriangleMesh cage, const InputSurface& surface,
                                          const GrowthLimits& growth) {
  reshape_thin_triangles(cage, surface, growth.gap);
  for (Vector3& p : cage.positions) p = p * growth.scale - growth.translation;
  return cage;
}

std::expected<triangle_mesh::TriangleMesh, AutocageError> grow_cage(const InputSurface& surface, CageGrowth cage_growth,
                                                                    const GrowthLimits& growth, const CancelFlag& cancel) {
  // The cage is reshaped in normalised units, then mapped to the input's.
  const CageGrowth::PositionMap normalised = [](const Vector3& p) { return p; };
  // The result is the cage of the last progressing step. Rather than a copy
  // per step, the front marks itself at each progress and journals later
  // moves and additions and deletions (a step that reports no progress may
  // still have changed the front, such as an ear cut before its loop falls
  // back); a copy is made only when the growth is replaced or the cage is
  // returned.
  bool marked = false;
  std::optional<triangle_mesh::TriangleMesh> held;
  bool found_open = false;  // the cage on offer was found open and has not changed since
  int restarts = 0;
  for (std::uint64_t budget = growth.budget; budget > 0; --budget) {
    if (cancelled(cancel)) return std::unexpected(AutocageErrorKind::Cancelled);
    StepOutcome outcome = cage_growth.step();
    if (cage_growth.restart_requested && restarts < kMaxRestarts) {
      ++restarts;
      if (marked) held = cage_growth.cage(normalised, true);
      marked = false;
      found_open = false;
      const double area = growth.area + restarts * (growth.area / kRestartStep);
      auto seeded = seeded_growth(surface, area, growth.gap, cancel);
      if (!seeded) return std::unexpected(AutocageErrorKind::Cancelled);
      cage_growth = std::move(*seeded);
      outcome = cage_growth.step();
    }
    if (outcome == StepOutcome::Progress) {
      cage_growth.front.mark();
      marked = true;
      held.reset();
      found_open = false;
    } else if (outcome == StepOutcome::Finished && !found_open) {
      triangle_mesh::TriangleMesh cage = marked ? cage_growth.cage(normalised, true) : held ? *held : cage_growth.cage(normalised);
      // Only a closed cage is a result; an open one keeps the growth
      // stepping, and may run the budget out.
      if (is_closed(cage)) return finished_cage(std::move(cage), surface, growth);
      found_open = true;
    }
  }
  return std::unexpected(AutocageErrorKind::EnclosingFailed);
}

std::expected<triangle_mesh::TriangleMesh, AutocageError> autocage(const PolygonMesh& mesh,
                                                                   const AutocageParameters& parameters,
                                                                   const CancelFlag& cancel) {
  if (!std::isfinite(parameters.gap_multiplier)) return std::unexpected(AutocageErrorKind::NonFiniteValue);
  std::expected<InputMesh, AutocageError> input = InputMesh::create(mesh);
  if (!input) return std::unexpected(input.error());
  if (cancelled(cancel)) return std::unexpected(AutocageErrorKind::Cancelled);

  const std::int32_t n = parameters.target_face_count;
  const std::int32_t m = parameters.volume_count;
  const Vector3 x = input->extent;
  // A first face size from the box alone sizes the input's grid.
  double first_area = 1.0;
  if (n >= 1) {
    first_area = 2.0 * (x.x * x.y + x.x * x.z + x.y * x.z) / n;
  } else if (m >= 1) {
    first_area = cube_face_area(x.x * x.y * x.z, m);
  }
  const double scale = input->scale;
  const Vector3 translation = input->translation;
  const InputSurface surface = InputSurface::create(std::move(*input), first_area);
  if (cancelled(cancel)) return std::unexpected(AutocageErrorKind::Cancelled);
  const SizeEstimate size = estimate(surface);
  if (cancelled(cancel)) return std::unexpected(AutocageErrorKind::Cancelled);

  double area = 1.0;
  if (n >= 1) {
    area = size.area / n;
  } else if (m >= 1) {
    area = cube_face_area(size.volume, m);
  }
  if (edge_length_for_area(area) < kSmallestEdge) return std::unexpected(AutocageErrorKind::TargetFaceCountTooLarge);
  const double gap = std::min(std::max(parameters.gap_multiplier, 0.1), 10.0) * std::sqrt(area) / 10.0;
  const GrowthLimits growth{area, gap, step_budget(size.area, area), scale, translation};
  auto seeded = seeded_growth(surface, area, gap, cancel);
  if (!seeded) return std::unexpected(AutocageErrorKind::Cancelled);
  return grow_cage(surface, std::move(*seeded), growth, cancel);
}

}  // namespace vossic::tools::autocage
