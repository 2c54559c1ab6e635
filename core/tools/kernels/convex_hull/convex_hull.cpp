/*
 * Builds the hull in integers: the points are centred on their box, scaled so that the farthest
 * coordinate meets the grid range, snapped to the grid and stripped of duplicates. IncrementalHull
 * then takes the distinct points one by one, and its faces are mapped back to the caller's
 * indices. Degenerate input leaves through one of three early returns with an empty list.
 */
#include "core/tools/kernels/convex_hull/convex_hull.hpp"

#include <cmath>
#include <unordered_map>

#include "core/tools/kernels/convex_hull/incremental_hull.hpp"
#include "core/tools/kernels/convex_hull/quantise.hpp"
#include "core/tools/kernels/surface_clip/axis_aligned_bounding_box_grid.hpp"

namespace vossic::tools::convex_hull {
namespace {

struct QuantisedPointHash {
  std::size_t operator()(const QuantisedPoint& q) const noexcept {
    std::size_t h = 0;
    for (std::int64_t c : q) h = h * 0x9E37'79B9'7F4A'7C15ull + std::hash<std::int64_t>{}(c);
    return h;
  }
};

// The largest |coordinate - centre| over all points and axes; NaN is ignored.
double radius(std::span<const Vector3> points, const Vector3& centre) {
  double r = 0.0;
  for (const Vector3& p : points) {
    for (int axis = 0; axis < 3; ++axis) r = std::fmax(r, std::fabs(p[axis] - centre[axis]));
  }
  return r;
}

}  // namespace

std::vector<std::array<std::uint32_t, 3>> convex_hull(std::span<const Vector3> points) {
  const auto box = surface_clip::box_of(points);
  if (!box) return {};
  const Vector3 centre = (box->minimum + box->maximum) * 0.5;
  const double r = radius(points, centre);
  // A zero radius must stop here, since the scale divides by r.
  if (!(std::isfinite(r) && r > 0.0)) return {};
  const std::vector<QuantisedPoint> quantised = quantise(points, centre, kQuantiserRange / r);

  // First occurrences only, in input order.
  std::vector<QuantisedPoint> unique;
  std::vector<std::uint32_t> input_index;
  std::unordered_map<QuantisedPoint, std::uint32_t, QuantisedPointHash> seen;  // lookups only
  for (std::uint32_t i = 0; i < quantised.size(); ++i) {
    if (!seen.emplace(quantised[i], i).second) continue;
    unique.push_back(quantised[i]);
    input_index.push_back(i);
  }

  auto hull = IncrementalHull::start(std::move(unique));
  if (!hull) return {};
  // The four starting corners go in again without effect, since no face sees them strictly.
  for (std::uint32_t k = 0; k < hull->point_count(); ++k) hull->insert(k);

  std::vector<std::array<std::uint32_t, 3>> out = hull->live_faces();
  for (auto& face : out) {
    // Hull indices count distinct points: for grid points A, A, B, input_index is {0, 2}, so hull
    // index 1 becomes input index 2.
    for (auto& v : face) v = input_index[v];
  }
  return out;
}

}  // namespace vossic::tools::convex_hull
