#include "core/tools/kernels/planar_triangulation/triangulate_planar.hpp"

#include <algorithm>
#include <cmath>
#include <ranges>

#include "core/tools/kernels/planar_triangulation/planar_stages.hpp"
#include "core/tools/kernels/planar_triangulation/refinement.hpp"

namespace vossic::tools::planar_triangulation {
namespace {

// Refinement stops with an error rather than add more triangles than 32-bit
// indices can name.
constexpr double kMaximumAreaRatio = 4294967295.0;

Vector2 scaled(Vector2 p, int exponent) { return {std::ldexp(p.x, exponent), std::ldexp(p.y, exponent)}; }

struct Extent {
  double size;   // the larger side of the points' bounding box; +inf when it overflows
  int exponent;  // the binary exponent of that side
};

Extent extent_of(std::span<const Vector2> points) {
  const auto [min_x, max_x] = std::ranges::minmax(points | std::views::transform(&Vector2::x));
  const auto [min_y, max_y] = std::ranges::minmax(points | std::views::transform(&Vector2::y));
  const double size = std::max(max_x - min_x, max_y - min_y);
  if (!std::isinf(size)) return {size, std::ilogb(size)};
  // Finite points up to 2^1024 apart: halved, their difference is finite.
  const double half = std::max(max_x * 0.5 - min_x * 0.5, max_y * 0.5 - min_y * 0.5);
  return {size, std::ilogb(half) + 1};
}

PlanarTriangulation untriangulated(std::span<const Vector2> points) {
  PlanarTriangulation result;
  result.vertices.assign(points.begin(), points.end());
  for (std::uint32_t i = 0; i < points.size(); ++i) result.origins.push_back(VertexOrigin::input(i));
  return result;
}

}  // namespace

std::expected<PlanarTriangulation, PlanarError> triangulate_planar(std::span<const Vector2> points,
                                                                   std::span<const SegmentEnds> segments,
                                                                   std::span<const Vector2> hole_points,
                                                                   const PlanarOptions& options,
                                                                   const CancelFlag& cancel) {
  if (auto valid = stages::validate(points, segments, hole_points, options); !valid) {
    return std::unexpected(valid.error());
  }
  if (points.empty()) return PlanarTriangulation{};
  const Extent extent = extent_of(points);
  if (!(extent.size > 0.0)) return untriangulated(points);
  error::ensure(points.size() < kAbsent - 3 && segments.size() < kAbsent, "a list indexed by 32-bit numbers is full");

  // Scaling by a power of two is exact: the predicates' filters and the
  // enclosing triangle then work near unit size whatever the input's
  // magnitude (no overflow at 1e200, no underflow at 1e-200), and inputs of
  // ordinary size keep their bits.
  const int exponent = extent.exponent;
  std::vector<Vector2> working(points.size());
  std::ranges::transform(points, working.begin(), [&](Vector2 p) { return scaled(p, -exponent); });
  std::vector<Vector2> holes(hole_points.size());
  std::ranges::transform(hole_points, holes.begin(), [&](Vector2 p) { return scaled(p, -exponent); });
  PlanarOptions working_options = options;
  if (options.maximum_area) working_options.maximum_area = std::ldexp(*options.maximum_area, -2 * exponent);

  stages::ConstrainedTriangulation store = stages::enclosing_store(working);
  const auto duplicate_of = stages::insert_points(store, cancel);
  if (!duplicate_of) return std::unexpected(duplicate_of.error());
  std::vector<SegmentEnds> mapped(segments.size());
  std::ranges::transform(segments, mapped.begin(), [&](const SegmentEnds& s) {
    return SegmentEnds{(*duplicate_of)[s[0]], (*duplicate_of)[s[1]]};
  });
  if (auto inserted = stages::insert_segments(store, mapped, cancel); !inserted) {
    return std::unexpected(inserted.error());
  }
  stages::remove_regions(store, holes);

  if (working_options.maximum_area) {
    if (domain_area(store) / *working_options.maximum_area > kMaximumAreaRatio) {
      return std::unexpected(PlanarError::TooManyTriangles);
    }
  }
  if (working_options.maximum_area || working_options.minimum_angle) {
    if (auto refined = refinement::refine(store, mapped, working_options, cancel); !refined) {
      return std::unexpected(refined.error());
    }
  }
  PlanarTriangulation result = output(store, static_cast<std::uint32_t>(points.size()), exponent);
  // The input points come back as given, bit for bit (also subnormal ones,
  // which scaling may round).
  std::ranges::copy(points, result.vertices.begin());
  return result;
}

}  // namespace vossic::tools::planar_triangulation
