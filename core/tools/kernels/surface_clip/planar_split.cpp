#include "core/tools/kernels/surface_clip/planar_split.hpp"

#include <cmath>
#include <numbers>

namespace vossic::tools::surface_clip {

namespace {

// 2^86: lifts a tiny area vector whose squares underflow back into range.
constexpr double kUnderflowRescale = 0x1p86;
// 2^-96: a polygon is planar when its largest distance from the mean plane is
// below 2^-48 times its radius.
constexpr double kPlanarRatio = 0x1p-96;

double signed_plane_value(const Vector3& n, const Vector3& p) { return (n.x * p.x + n.y * p.y) + n.z * p.z; }

double cross2(Vector2 x, Vector2 y) { return y.y * x.x - y.x * x.y; }

// The counter-clockwise angle from x to y in [0, 2pi).
double angle(Vector2 x, Vector2 y) {
  const double a = std::atan2(x.x * y.y - x.y * y.x, x.dot(y));
  return a < 0 ? a + 2.0 * std::numbers::pi : a;
}

// Whether `point` lies on the closed segment from `start` along `direction`,
// given cross(direction, point - start).
bool on_closed_segment(double cross, Vector2 start, Vector2 direction, Vector2 point) {
  if (cross != 0) return false;
  const double along = (point - start).dot(direction);
  return along >= 0 && along <= direction.dot(direction);
}

bool strictly_opposite(double a, double b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

// Whether the diagonal (k, l) meets none of the edges that do not end at k
// or l.
bool clear_of_edges(std::span<const Vector2> q, std::size_t k, std::size_t l) {
  const std::size_t n = q.size();
  const Vector2 P = q[k];
  const Vector2 Q = q[l];
  const Vector2 d = Q - P;
  for (std::size_t m = 0; m < n; ++m) {
    const std::size_t prev = (m + n - 1) % n;
    if (prev == k || prev == l || m == k || m == l) continue;
    const Vector2 e = q[m] - q[prev];
    const double c1 = cross2(d, q[prev] - P);
    const double c2 = cross2(d, q[m] - P);
    const double c3 = cross2(e, P - q[prev]);
    const double c4 = cross2(e, Q - q[prev]);
    if (on_closed_segment(c1, P, d, q[prev]) || on_closed_segment(c2, P, d, q[m])) return false;
    if (on_closed_segment(c3, q[prev], e, P) || on_closed_segment(c4, q[prev], e, Q)) return false;
    if (strictly_opposite(c1, c2) && strictly_opposite(c3, c4)) return false;
  }
  return true;
}

struct EndAngles {
  bool inside = false;  // the diagonal leaves the corner strictly inside
  double before = 0;    // angle from the diagonal to the previous edge
  double after = 0;     // angle from the next edge to the diagonal
};

EndAngles end_angles(std::span<const Vector2> q, std::size_t at, std::size_t other) {
  const std::size_t n = q.size();
  const Vector2 a = q[(at + 1) % n] - q[at];
  const Vector2 b = q[(at + n - 1) % n] - q[at];
  const Vector2 d = q[other] - q[at];
  const double interior = angle(a, b);
  const double before = angle(d, b);
  const double after = angle(a, d);
  return {interior > before && interior > after, before, after};
}

}  // namespace

std::optional<Vector3> unit_normal(std::span<const Vector3> p) {
  const std::size_t n = p.size();
  if (n == 0) return std::nullopt;
  Vector3 N;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3& prev = p[(i + n - 1) % n];
    const Vector3& next = p[(i + 1) % n];
    N.x += p[i].y * (next.z - prev.z);
    N.y += p[i].z * (next.x - prev.x);
    N.z += p[i].x * (next.y - prev.y);
  }
  if (N.x * N.x + N.y * N.y + N.z * N.z == 0) N *= kUnderflowRescale;
  const double squared = N.x * N.x + N.y * N.y + N.z * N.z;
  const double length = std::sqrt(squared);
  if (!(squared > 0) || !std::isfinite(length)) return std::nullopt;
  return N / length;
}

std::optional<std::pair<std::size_t, std::size_t>> best_diagonal(std::span<const Vector2> q) {
  const std::size_t n = q.size();
  std::optional<std::pair<std::size_t, std::size_t>> best;
  if (n < 4) return best;  // a triangle has no diagonal
  double best_score = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t last = k == 0 ? n - 2 : n - 1;  // (0, n - 1) is an edge
    for (std::size_t l = k + 2; l <= last; ++l) {
      if (!clear_of_edges(q, k, l)) continue;
      if (!end_angles(q, k, l).inside) continue;
      const EndAngles at_l = end_angles(q, l, k);
      if (!at_l.inside) continue;
      double score = at_l.after < at_l.before ? at_l.after : at_l.before;
      if (std::isnan(score)) score = at_l.before;
      if (score > best_score) {
        best_score = score;
        best = std::pair{k, l};
      }
    }
  }
  return best;
}

std::vector<ClipCorner> split_until_planar(std::vector<ClipCorner> corners, std::int32_t source_id, WorkList& work) {
  std::vector<Vector3> positions;
  std::vector<Vector2> projected;
  while (corners.size() > 3) {
    const std::size_t n = corners.size();
    positions.clear();
    for (const ClipCorner& c : corners) positions.push_back(c.position);
    const std::optional<Vector3> normal = unit_normal(positions);
    if (!normal) break;
    const Vector3 nrm = *normal;

    Vector3 centroid;
    for (const Vector3& p : positions) centroid += p;
    centroid /= static_cast<double>(n);
    const double g = signed_plane_value(nrm, centroid);
    double D = 0;
    double R = 0;
    for (const Vector3& p : positions) {
      const double distance = std::fabs(signed_plane_value(nrm, p) - g);
      if (distance > D) D = distance;
      const Vector3 r = p - centroid;
      const double radius = (r.x * r.x + r.y * r.y) + r.z * r.z;
      if (radius > R) R = radius;
    }
    if (D * D < R * kPlanarRatio) break;

    // A right-handed frame (u, v, normal) that stays well conditioned for
    // every normal: the projected polygon turns counter-clockwise.
    const double s = nrm.z < 0 ? -1.0 : 1.0;
    const double a = 1.0 / (nrm.z * s + 1.0);
    const double b = nrm.x * nrm.y * a;
    const Vector3 u{(1.0 - nrm.x * nrm.x * a) * s, -b * s, -nrm.x};
    const Vector3 v{-b, 1.0 - nrm.y * nrm.y * a, -s * nrm.y};
    projected.clear();
    for (const Vector3& p : positions) {
      const Vector3 r = p - positions[0];
      projected.push_back({u.dot(r), v.dot(r)});
    }

    const auto diagonal = best_diagonal(projected);
    if (!diagonal) break;
    const auto [k, l] = *diagonal;
    work.emplace_back(source_id, std::vector<ClipCorner>(corners.begin() + static_cast<std::ptrdiff_t>(k),
                                                          corners.begin() + static_cast<std::ptrdiff_t>(l) + 1));
    corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(k) + 1, corners.begin() + static_cast<std::ptrdiff_t>(l));
  }
  return corners;
}

}  // namespace vossic::tools::surface_clip
