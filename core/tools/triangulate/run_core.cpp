/*
 * Runs a triangulation from input checks to assembled result. Vertex runs are indexed and prepared
 * into a conforming state, which is then refined at a falling angle until it converges, and the
 * converged copy is assembled. The first error ends the run and is passed up.
 */
#include "core/tools/triangulate/run_core.hpp"

#include <algorithm>
#include <cmath>

#include "core/tools/triangulate/validation.hpp"

namespace vossic::tools::triangulate {

namespace {

// The angle asked for when the caller gives none, and the range it is
// clamped to: above 20 degrees refinement may never end, below 1 it is moot.
constexpr double kDefaultQuality = 2.0;
constexpr double kLowestQuality = 1.0;
constexpr double kHighestQuality = 20.0;
// How much each retry lowers the angle.
constexpr double kQualityStep = 0.9;

}  // namespace

// The area ratio estimates the triangle count: 50 over 0.001 expects 50,000. max_area must be
// positive, which run_core checks before calling.
bool area_limit_too_small(double flat_area, double max_area) {
  return flat_area / max_area > kMaximumExpectedTriangles;
}

// Zero or a negative angle selects the default; others are clamped, so 0.5 becomes 1 and 35
// becomes 20.
double starting_quality(double min_angle) {
  const double quality = min_angle <= 0.0 ? kDefaultQuality : min_angle;
  return std::clamp(quality, kLowestQuality, kHighestQuality);
}

std::expected<Converged, TriangulateError> retry_quality(const conforming::ConformingState& prepared, double quality,
                                                         std::optional<double> area_limit, const CancelFlag& cancel) {
  // Written as a negation so that NaN is refused too.
  if (!(quality >= kLowestQuality)) return std::unexpected(TriangulateErrorKind::NotConverged);
  for (;;) {
    // Each try refines a fresh copy, so nothing from a failed try carries into the next.
    conforming::ConformingState attempt = prepared;
    auto outcome = attempt.conform({area_limit, quality}, cancel);
    if (!outcome) return std::unexpected(outcome.error());
    // An empty outcome is not an error: it means no convergence at this angle, and only then is a
    // lower one tried.
    if (*outcome) return Converged{std::move(attempt), std::move(**outcome)};
    // Starting from 2, the tries run at 2, 1.8, 1.62 and so on down to about 1.06; the next, 0.96,
    // is below the limit, so seven tries at most.
    quality *= kQualityStep;
    if (quality < kLowestQuality) return std::unexpected(TriangulateErrorKind::NotConverged);
  }
}

std::expected<CoreResult, TriangulateError> run_core(const PolygonMesh& mesh, std::span<const FaceHole> holes,
                                                     const TriangulateParameters& parameters, Mode mode,
                                                     std::uint32_t input_count, const CancelFlag& cancel) {
  if (!validation::all_finite(mesh, parameters)) return std::unexpected(TriangulateErrorKind::NonFiniteValue);
  if (cancel.load(std::memory_order_relaxed) != 0) return std::unexpected(TriangulateErrorKind::Cancelled);
  auto runs = validation::index_runs(mesh, holes);
  if (!runs) return std::unexpected(runs.error());
  auto prepared =
      preparation::prepare(mesh.positions, runs->runs, runs->holes, parameters.anisotropy, parameters.closed);
  if (!prepared) return std::unexpected(prepared.error());
  std::optional<double> area_limit;
  // A missing, zero or negative limit means no area limit, leaving the angle alone to steer
  // refinement.
  if (parameters.max_area && *parameters.max_area > 0.0) {
    area_limit = parameters.max_area;
    if (area_limit_too_small(prepared->state.flat_area(), *area_limit)) {
      return std::unexpected(TriangulateErrorKind::AreaLimitTooSmall);
    }
  }
  auto converged = retry_quality(prepared->state, starting_quality(parameters.min_angle), area_limit, cancel);
  if (!converged) return std::unexpected(converged.error());
  return CoreResult{prepared->map, prepared->centre,
                    assembly::assemble(converged->state, converged->triangulations, mode == Mode::Cavity, input_count)};
}

}  // namespace vossic::tools::triangulate
