#include "core/tools/common/ear_clipping.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vossic::tools::face_reduce::ear_clipping {

namespace {

// Thinner ears than this cross product are treated as collinear.
constexpr double kMinimumCross = 1e-12;
// Ears this well shaped are clipped as soon as the walk meets them.
constexpr double kGoodQuality = 0.25;
constexpr double kInvalid = -1.0;

double cross(Vector2 u, Vector2 v) { return u.x * v.y - u.y * v.x; }

}  // namespace

double signed_area(std::span<const Vector2> points) {
  double sum = -0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vector2 p = points[i];
    const Vector2 q = points[(i + 1) % points.size()];
    sum += p.x * q.y - p.y * q.x;
  }
  return sum * 0.5;
}

double ear_quality(std::span<const Vector2> points, std::span<const std::uint32_t> ring,
                   std::array<std::size_t, 3> ear) {
  const Vector2 a = points[ring[ear[0]]];
  const Vector2 b = points[ring[ear[1]]];
  const Vector2 c = points[ring[ear[2]]];
  if (cross(b - a, c - a) < kMinimumCross) return kInvalid;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (i == ear[0] || i == ear[1] || i == ear[2]) continue;
    const Vector2 p = points[ring[i]];
    // Boundary and corners count as inside: a repeated point blocks the ear.
    if (cross(b - a, p - a) >= 0.0 && cross(c - b, p - b) >= 0.0 && cross(a - c, p - c) >= 0.0) return kInvalid;
  }
  if (ring.size() == 3) return 1.0;
  const double ab = (b - a).length_squared();
  const double bc = (c - b).length_squared();
  const double ca = (a - c).length_squared();
  return std::min({ab, bc, ca}) / std::max({ab, bc, ca});
}

std::optional<std::vector<Triangle>> clip_ears(std::span<const Vector2> points) {
  const std::size_t n = points.size();
  std::vector<std::uint32_t> ring(n);
  std::iota(ring.begin(), ring.end(), 0u);
  // Walk counter-clockwise; a NaN area compares false and keeps the order.
  if (signed_area(points) <= 0.0) std::reverse(ring.begin(), ring.end());
  if (n < 3) return std::nullopt;

  std::vector<Triangle> triangles;
  triangles.reserve(n - 2);
  if (n > 3) {
    std::size_t e = n - 1;
    double threshold = kGoodQuality;
    double best = -std::numeric_limits<double>::infinity();
    std::size_t budget = 2 * n;
    bool relaxed = false;
    while (ring.size() >= 4) {
      const std::size_t m = ring.size();
      const std::size_t tip = (e + 1) % m;
      const std::size_t next = (e + 2) % m;
      const double q = ear_quality(points, ring, {e, tip, next});
      if (q > 0.0 && q >= threshold) {
        triangles.push_back({ring[e], ring[tip], ring[next]});
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(tip));
        e = tip % ring.size();
        threshold = kGoodQuality;
        best = -std::numeric_limits<double>::infinity();
        budget = 2 * ring.size();
        relaxed = false;
        continue;
      }
      if (q > best) best = q;  // a NaN quality never raises the best
      if (--budget == 0) {
        // Two rounds without a clip: take the best ear seen next, once.
        if (relaxed || !(best > 0.0)) return std::nullopt;
        threshold = best;
        budget = 2 * m;
        relaxed = true;
      }
      e = (e + 1) % m;
    }
  }
  if (!(ear_quality(points, ring, {0, 1, 2}) > 0.0)) return std::nullopt;
  triangles.push_back({ring[0], ring[1], ring[2]});
  return triangles;
}

}  // namespace vossic::tools::face_reduce::ear_clipping
