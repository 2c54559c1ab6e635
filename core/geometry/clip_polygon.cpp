#include "core/geometry/clip_polygon.hpp"

#include "core/error/internal_fault.hpp"

namespace vossic::geometry::clip_polygon {

namespace {

constexpr const char* kTooManyVertices = "clip polygon exceeds 12 vertices";

void append(ClipPolygon& polygon, const Vector3& p) {
  error::ensure(polygon.count < ClipPolygon::kCapacity, kTooManyVertices);
  polygon.vertices[polygon.count++] = p;
}

// A vertex slot without a default value, so the scratch list of a clip is
// not zeroed first.
struct RawPoint {
  double x;
  double y;
  double z;
};

}  // namespace

ClipPolygon ClipPolygon::from_vertices(std::span<const Vector3> points) {
  ClipPolygon polygon;
  for (const Vector3& p : points) append(polygon, p);
  return polygon;
}

ClipPolygon ClipPolygon::clip(const ClipPlane& plane, double tolerance) const {
  ClipPolygon result = *this;
  result.clip_in_place(plane, tolerance);
  return result;
}

void ClipPolygon::clip_in_place(const ClipPlane& plane, double tolerance) {
  error::ensure(count <= kCapacity, kTooManyVertices);
  if (count == 0) return;
  const double t = tolerance;
  // Each vertex's distance once, up front: a polygon wholly on one side of
  // the band (many, in the overlap test) is then settled without a
  // branch per vertex. On the kept side the pass below would keep every
  // vertex, the last one first, and make no crossing; on the other side (or
  // NaN) it would keep nothing.
  double distances[kCapacity];
  bool any_inside = false;
  bool all_inside = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    distances[i] = plane.distance(vertices[i]);
    const bool inside = distances[i] >= -t;
    any_inside = any_inside || inside;
    all_inside = all_inside && inside;
  }
  if (!any_inside) {
    count = 0;
    return;
  }
  if (all_inside) {
    if (count < 3) {
      count = 0;
      return;
    }
    const Vector3 last = vertices[count - 1];
    for (std::uint32_t i = count - 1; i > 0; --i) vertices[i] = vertices[i - 1];
    vertices[0] = last;
    return;
  }
  // The output goes to a scratch list first: an output vertex may land on a
  // slot whose input vertex is still to be read.
  RawPoint kept[kCapacity];
  std::uint32_t kept_count = 0;
  const auto keep = [&](const Vector3& p) {
    error::ensure(kept_count < kCapacity, kTooManyVertices);
    kept[kept_count++] = RawPoint{p.x, p.y, p.z};
  };
  Vector3 previous = vertices[count - 1];
  double dp = distances[count - 1];
  for (std::uint32_t i = 0; i < count; ++i) {
    const Vector3 current = vertices[i];
    const double dc = distances[i];
    const auto crossing = [&] { return previous + (current - previous) * (dp / (dp - dc)); };
    if (dp >= -t) {
      keep(previous);
      if (dp > t && dc < -t) keep(crossing());
    }
    if (dp < -t && dc > t) keep(crossing());
    previous = current;
    dp = dc;
  }
  if (kept_count < 3) {
    count = 0;
    return;
  }
  for (std::uint32_t k = 0; k < kept_count; ++k) vertices[k] = Vector3{kept[k].x, kept[k].y, kept[k].z};
  count = kept_count;
}

}  // namespace vossic::geometry::clip_polygon
