#include "core/tools/kernels/triangulate/run_core.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/math/power_of_two_scaling.hpp"

#include "core/tools/kernels/triangulate/polygon_shape.hpp"
#include "core/tools/kernels/triangulate/validation.hpp"

namespace vossic::tools::triangulate {

namespace {

// The angle asked for when the caller gives none, and the range it is
// clamped to: above 20 degrees refinement may never end, below 1 it is moot.
constexpr double kDefaultQuality = 2.0;
constexpr double kLowestQuality = 1.0;
constexpr double kHighestQuality = 20.0;
// How much each retry lowers the angle.
constexpr double kQualityStep = 0.9;

// Inputs whose largest coordinate lies outside [2^-500, 2^500] are meshed
// scaled by a power of two: at subnormal sizes every point the tool places
// rounds to a coarse grid (a cube turns into slivers that refinement never
// finishes), and huge areas overflow. Scaling is exact, and inputs inside
// the range keep their bits.
constexpr int kLargestUnscaledExponent = 500;

int working_exponent(std::span<const Vector3> positions) {
  const int exponent = math::normalising_exponent(positions);
  return std::abs(exponent) > kLargestUnscaledExponent ? exponent : 0;
}

// The area limit in the scaled space (areas scale by the square): one that
// grows past the double range limits nothing; one that shrinks to zero still
// asks for far too many triangles.
std::optional<double> working_area_limit(double max_area, int exponent) {
  const double scaled = std::ldexp(max_area, 2 * exponent);
  if (std::isinf(scaled)) return std::nullopt;
  return std::max(scaled, std::numeric_limits<double>::denorm_min());
}

// The fewest triangles that can cover a polygon when every angle is at
// least 1 degree (the lowest quality a retry asks for): a triangle on a
// boundary piece of length b with both base angles at least θ has an area
// of at least b²·tan θ / 4, so a boundary of length P around an area A
// needs at least P²·tan θ / (4·A) such pieces, and a triangle holds at most
// three. A needle far thinner than it is long needs more triangles than any
// run may make; refining it would only end when memory runs out.
constexpr double kTangentOfLowestQuality = 0.017455064928217585;  // tan 1°

// A polygon's size in its plane, measured on its frame coordinates scaled
// by a power of two to unit size (exact): the areas of polygons far smaller
// than the mesh, or of needles far thinner than long, would underflow to 0.
struct PlaneMeasures {
  double outer_area = 0.0;  // of loop 0 alone
  double area = 0.0;        // of loop 0 minus the other loops
  double perimeter = 0.0;   // of all loops
};

PlaneMeasures plane_measures(const conforming::ConformingPolygon& polygon) {
  std::vector<Vector3> plane;
  plane.reserve(polygon.flat_positions.size());
  for (const Vector3& flat : polygon.flat_positions) plane.push_back({flat.x, flat.y, 0.0});
  const int exponent = math::normalising_exponent(plane);
  PlaneMeasures measures;
  double holes = 0.0;
  for (std::size_t l = 0; l < polygon.loops.size(); ++l) {
    const auto& loop = polygon.loops[l];
    double twice_area = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const Vector3 a = math::scaled_by_power_of_two(polygon.flat(loop[i]), exponent);
      const Vector3 b = math::scaled_by_power_of_two(polygon.flat(loop[(i + 1) % loop.size()]), exponent);
      twice_area += a.x * b.y - b.x * a.y;
      measures.perimeter += std::hypot(b.x - a.x, b.y - a.y);
    }
    const double area = loop.size() < 3 ? 0.0 : std::fabs(twice_area) / 2.0;
    if (l == 0) {
      measures.outer_area = area;
    } else {
      holes += area;
    }
  }
  measures.area = measures.outer_area - holes;
  return measures;
}

// Polygons the planar kernel cannot mesh: one whose outer loop encloses no
// area in its plane passed preparation, so rounding lost its area (far
// thinner than its coordinates' precision), or one with a hole outside its
// outer loop: "polygon {} is degenerate"; a
// needle that needs more triangles than a run may make: the size limit.
std::optional<TriangulateError> unmeshable_polygon(const conforming::ConformingState& state) {
  double most = 0.0;
  for (std::uint32_t p = 0; p < state.polygons.size(); ++p) {
    const PlaneMeasures measures = plane_measures(state.polygons[p]);
    if (!(measures.outer_area > 0.0)) return TriangulateError::degenerate_polygon(p);
    if (hole_outside_outer_loop(state.polygons[p])) return TriangulateError::degenerate_polygon(p);
    if (!(measures.area > 0.0)) continue;  // holes cover it: no bound
    most = std::max(most, measures.perimeter * measures.perimeter * kTangentOfLowestQuality / (12.0 * measures.area));
  }
  if (most > kMaximumExpectedTriangles) return TriangulateError(TriangulateErrorKind::AreaLimitTooSmall);
  return std::nullopt;
}

}  // namespace

bool area_limit_too_small(double flat_area, double max_area) {
  return flat_area / max_area > kMaximumExpectedTriangles;
}

double starting_quality(double min_angle) {
  const double quality = min_angle <= 0.0 ? kDefaultQuality : min_angle;
  return std::clamp(quality, kLowestQuality, kHighestQuality);
}

std::expected<Converged, TriangulateError> retry_quality(const conforming::ConformingState& prepared, double quality,
                                                         std::optional<double> area_limit, const CancelFlag& cancel) {
  if (!(quality >= kLowestQuality)) return std::unexpected(TriangulateErrorKind::NotConverged);
  for (;;) {
    if (cancel.load(std::memory_order_relaxed) != 0) return std::unexpected(TriangulateErrorKind::Cancelled);
    conforming::ConformingState attempt = prepared;
    auto outcome = attempt.conform({area_limit, quality}, cancel);
    if (!outcome) return std::unexpected(outcome.error());
    if (*outcome) return Converged{std::move(attempt), std::move(**outcome)};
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
  const int exponent = working_exponent(mesh.positions);
  std::vector<Vector3> scaled;
  if (exponent != 0) {
    scaled.reserve(mesh.positions.size());
    for (const Vector3& p : mesh.positions) scaled.push_back(math::scaled_by_power_of_two(p, exponent));
  }
  auto prepared = preparation::prepare(exponent != 0 ? std::span<const Vector3>(scaled) : mesh.positions, runs->runs,
                                       runs->holes, parameters.anisotropy, parameters.closed, cancel);
  if (!prepared) return std::unexpected(prepared.error());
  // The checks below and the first attempt's copy of the state each walk
  // every vertex: the flag is read between them.
  const auto cancelled = [&] { return cancel.load(std::memory_order_relaxed) != 0; };
  if (cancelled()) return std::unexpected(TriangulateErrorKind::Cancelled);
  std::optional<double> area_limit;
  if (parameters.max_area && *parameters.max_area > 0.0) {
    area_limit = exponent != 0 ? working_area_limit(*parameters.max_area, exponent) : parameters.max_area;
    if (area_limit && area_limit_too_small(prepared->state.flat_area(), *area_limit)) {
      return std::unexpected(TriangulateErrorKind::AreaLimitTooSmall);
    }
  }
  if (cancelled()) return std::unexpected(TriangulateErrorKind::Cancelled);
  if (const auto refusal = unmeshable_polygon(prepared->state)) return std::unexpected(*refusal);
  if (cancelled()) return std::unexpected(TriangulateErrorKind::Cancelled);
  // Next to a corner sharper than the lowest angle a retry asks for, every
  // pass splits the edges again: no attempt can settle, so none is made.
  for (const auto& polygon : prepared->state.polygons) {
    if (corner_sharper_than(polygon, kLowestQuality)) return std::unexpected(TriangulateErrorKind::NotConverged);
    if (cancelled()) return std::unexpected(TriangulateErrorKind::Cancelled);
  }
  auto converged = retry_quality(prepared->state, starting_quality(parameters.min_angle), area_limit, cancel);
  if (!converged) return std::unexpected(converged.error());
  auto assembled =
      assembly::assemble(converged->state, converged->triangulations, mode == Mode::Cavity, input_count, cancel);
  if (!assembled) return std::unexpected(TriangulateErrorKind::Cancelled);
  return CoreResult{prepared->map, prepared->centre, std::move(*assembled), -exponent};
}

}  // namespace vossic::tools::triangulate
