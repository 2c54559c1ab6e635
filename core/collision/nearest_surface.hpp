#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/collision/collider.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"

namespace vossic::collision::nearest_surface {

// A point of a body's surface nearest to a query point.
struct SurfacePoint {
  std::uint32_t triangle = 0;  // the collider triangle that holds it
  Vector3 point;               // on that triangle, from the nodes' current positions
  Vector3 outward;             // the triangle's unit outward normal
  double distance = 0.0;       // from the query point (length)
};

// The point of the colliders' outer triangles (their body's surface; the
// inner faces they also keep are skipped) nearest to `point`, searched
// through their trees, with the triangles' corners taken from the nodes'
// current positions. The colliders are those of one body's islands (a held
// body is cut into many). Of equally near triangles the first the search
// meets wins, so the answer does not depend on the caller's thread. None
// without an outer triangle that is not degenerate.
// With `side` (a unit direction), only triangles whose outward normal turns
// less than 120° away from it count: a piece that came into a thin body from
// one side must not be sent on through the other.
// With `Query::point_inside` (the point lies inside the body), triangles the
// point lies in front of are skipped: a point inside a body lies behind its
// nearest surface, but where the body has cracked, the crack's two faces
// coincide, and the face of the element across the crack, turned towards the
// point, would send it on across the crack, with no depth to push it by.
enum class Query { any_point, point_inside };
struct Found {
  const Collider* collider = nullptr;
  SurfacePoint point;
};
std::optional<Found> nearest_outer_point(std::span<const Collider* const> colliders, const Nodes& nodes,
                                         const Vector3& point, const std::optional<Vector3>& side = std::nullopt,
                                         Query query = Query::any_point);

}  // namespace vossic::collision::nearest_surface
