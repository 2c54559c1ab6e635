#include "core/tools/mesh_verification/containment.hpp"

#include <algorithm>
#include <cmath>

#include "core/tools/mesh_verification/loop_plane.hpp"
#include "core/tools/mesh_verification/segment_crossing.hpp"

namespace vossic::tools::mesh_verification::containment {

namespace {

constexpr int attempt_limit = 10000;

// Distances below which a ray counts as touching an edge, all relative to
// the surface radius r.
struct Tolerances {
  double behind;          // ε = r·2^-40: how far behind the point an end may lie
  double near_squared;    // τ² = r²·2^-80
  double parallel;        // δ = r²·2^-96: below this the ray and the edge are parallel

  explicit Tolerances(double r)
      : behind(r * 0x1p-40), near_squared(r * r * 0x1p-80), parallel(r * r * 0x1p-96) {}
};

// A draw mapped to [−0.5, 0.5).
double centred(std::uint32_t draw) { return static_cast<double>(draw) * 0x1p-32 - 0.5; }

bool end_too_close(const Vector3& q, const Vector3& p, const Vector3& u, const Tolerances& tol, double& along) {
  along = u.dot(q - p);
  return along >= -tol.behind && (q - p).cross(u).length_squared() < tol.near_squared;
}

// Whether the ray from p along unit u passes within τ of the edge q0–q1.
bool ray_grazes_edge(const Vector3& p, const Vector3& u, const Vector3& q0, const Vector3& q1,
                     const Tolerances& tol) {
  double t0 = 0.0;
  double t1 = 0.0;
  if (end_too_close(q0, p, u, tol, t0) || end_too_close(q1, p, u, tol, t1)) return true;
  if (t0 < -tol.behind && t1 < -tol.behind) return false;  // the edge lies behind p

  const Vector3 e = q1 - q0;
  const Vector3 w = p - q0;
  const double bb = u.dot(e);
  const double c = e.dot(e);
  const double dd = u.dot(w);
  const double f = e.dot(w);
  const double d = c - bb * bb;
  double s = 0.0;
  double t = 0.0;
  if (d < tol.parallel) {
    t = bb > c ? dd / bb : f / c;
  } else {
    const double numerator = f - dd * bb;
    // The closest point lies outside the edge, whose ends were tested above.
    if (numerator < 0.0 || numerator > d) return false;
    t = numerator / d;
    s = (bb * f - dd * c) / d;
  }
  return (w + u * s - e * t).length_squared() < tol.near_squared;
}

bool ray_grazes_island(const Surface& surface, const Vector3& p, const Vector3& u, const Island& island,
                       const Tolerances& tol) {
  for (std::uint32_t e : island.edges) {
    const surface::UniqueEdge& edge = surface.unique_edges[e];
    if (ray_grazes_edge(p, u, surface.unique_position(edge.vertices[0]), surface.unique_position(edge.vertices[1]),
                        tol)) {
      return true;
    }
  }
  return false;
}

bool odd_crossings(const Surface& surface, const Vector3& far, const Vector3& p, const Island& island) {
  bool inside = false;
  for (std::uint32_t f : island.faces) {
    if (segment_crossing::segment_crosses_face_with_holes(far, p, surface, surface.faces[f])) inside = !inside;
  }
  return inside;
}

}  // namespace

bool point_inside_island(const Surface& surface, std::uint32_t vertex, const Island& container,
                         ShuffledGenerator& rays) {
  const Vector3& p = surface.unique_position(vertex);
  if (p.length_squared() > container.largest_squared_norm) return false;
  if (std::binary_search(container.vertices.begin(), container.vertices.end(), vertex)) return true;

  const Tolerances tol(surface.unique_vertices.radius);
  // Twice the ball's radius: the far point lies outside every point of the island.
  const double far_distance = 2.0 * std::sqrt(container.largest_squared_norm);
  for (int attempt = 0; attempt < attempt_limit; ++attempt) {
    const double x = centred(rays.draw());
    const double y = centred(rays.draw());
    const double z = centred(rays.draw());
    const Vector3 d{x, y, z};
    const Vector3 far = d * (far_distance / d.length());
    const Vector3 towards = far - p;
    const Vector3 u = towards / loop_plane::rescued_length(towards);
    if (ray_grazes_island(surface, p, u, container, tol)) continue;
    return odd_crossings(surface, far, p, container);
  }
  return false;
}

}  // namespace vossic::tools::mesh_verification::containment
