#include "core/tools/autocage/autocage.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/tools/autocage/cage_shape.hpp"
#include "core/tools/autocage/enclosure.hpp"
#include "core/tools/autocage/size_estimate.hpp"

namespace vossic::tools::autocage {
namespace {

// Faces whose edge would fall below this (in normalised units, where the
// input spans 2) are too small for the grids and tolerances.
constexpr double kSmallestEdge = 0.00428;
constexpr int kMaxRestarts = 7;
constexpr double kRestartStep = 100.0;
constexpr double kSizeJump = 1.5;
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

bool Restarts::allowed() const { return count < kMaxRestarts; }

double Restarts::next_area(double area, bool faces_too_small) {
  ++count;
  if (faces_too_small) {
    size_scale *= kSizeJump;
  } else {
    ++spot_steps;
  }
  const double scaled = area * size_scale;
  return scaled + spot_steps * (scaled / kRestartStep);
}

std::expected<triangle_mesh::TriangleMesh, AutocageError> grow_cage(const InputSurface& surface, CageGrowth cage_growth,
                                                                    GrowthLimits& growth, const CancelFlag& cancel) {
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
  Restarts restarts;
  for (; growth.budget > 0; --growth.budget) {
    if (cancelled(cancel)) return std::unexpected(AutocageErrorKind::Cancelled);
    StepOutcome outcome = cage_growth.step();
    if (cage_growth.restart_requested && restarts.allowed()) {
      if (marked) held = cage_growth.cage(normalised, true);
      marked = false;
      found_open = false;
      const double area = restarts.next_area(growth.area, cage_growth.faces_too_small);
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

std::expected<triangle_mesh::TriangleMesh, AutocageError> hold_every_part(const PolygonMesh& mesh,
                                                                          const InputMesh& input,
                                                                          triangle_mesh::TriangleMesh cage,
                                                                          double provisional_area, GrowthLimits& growth,
                                                                          const CancelFlag& cancel) {
  // Every input position that is a corner of a triangle, once.
  std::vector<bool> used(mesh.positions.size(), false);
  for (const auto& corners : input.corners) {
    for (std::uint32_t v : corners) used[v] = true;
  }
  std::vector<std::uint32_t> unheld;
  for (std::uint32_t v = 0; v < used.size(); ++v) {
    if (used[v]) unheld.push_back(v);
  }
  triangle_mesh::TriangleMesh part = cage;
  std::size_t left_before = input.triangles.size() + 1;
  for (;;) {
    // The positions the newest part holds are held for good: parts neither
    // cross nor hold each other.
    std::vector<Vector3> points;
    points.reserve(unheld.size());
    for (std::uint32_t v : unheld) points.push_back(mesh.positions[v]);
    const std::vector<bool> held = points_held(part, points);
    std::vector<bool> outside(mesh.positions.size(), false);
    std::vector<std::uint32_t> still;
    for (std::size_t i = 0; i < unheld.size(); ++i) {
      if (!held[i]) {
        outside[unheld[i]] = true;
        still.push_back(unheld[i]);
      }
    }
    unheld = std::move(still);
    if (unheld.empty()) return cage;

    InputMesh rest{{}, {}, input.translation, input.scale, input.extent};
    for (std::size_t t = 0; t < input.triangles.size(); ++t) {
      const auto& c = input.corners[t];
      if (!outside[c[0]] && !outside[c[1]] && !outside[c[2]]) continue;
      rest.triangles.push_back(input.triangles[t]);
      rest.corners.push_back(c);
    }
    // A part that the last round could not hold either is given up.
    if (rest.triangles.size() >= left_before) return std::unexpected(AutocageErrorKind::EnclosingFailed);
    left_before = rest.triangles.size();
    const InputSurface surface = InputSurface::create(std::move(rest), provisional_area);
    auto seeded = seeded_growth(surface, growth.area, growth.gap, cancel);
    if (!seeded) return std::unexpected(AutocageErrorKind::Cancelled);
    std::expected<triangle_mesh::TriangleMesh, AutocageError> grown =
        grow_cage(surface, std::move(*seeded), growth, cancel);
    if (!grown) return grown;
    part = std::move(*grown);
    const bool nested = points_held(cage, std::span(part.positions).first(1))[0] ||
                        points_held(part, std::span(cage.positions).first(1))[0];
    if (nested || meshes_cross(cage, part)) return std::unexpected(AutocageErrorKind::EnclosingFailed);
    const auto offset = static_cast<std::uint32_t>(cage.positions.size());
    cage.positions.insert(cage.positions.end(), part.positions.begin(), part.positions.end());
    for (const auto& t : part.triangles) cage.triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
  }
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
  const InputSurface surface = InputSurface::create(*input, first_area);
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
  GrowthLimits growth{area, gap, step_budget(size.area, area), input->scale, input->translation};
  auto seeded = seeded_growth(surface, area, gap, cancel);
  if (!seeded) return std::unexpected(AutocageErrorKind::Cancelled);
  std::expected<triangle_mesh::TriangleMesh, AutocageError> cage =
      grow_cage(surface, std::move(*seeded), growth, cancel);
  if (!cage) return cage;
  return hold_every_part(mesh, *input, std::move(*cage), first_area, growth, cancel);
}

}  // namespace vossic::tools::autocage
