#include "core/geometry/clip_polygon.hpp"

#include "core/error/internal_fault.hpp"

namespace vossic::geometry::clip_polygon {

namespace {

constexpr const char* kTooManyVertices = "clip polygon exceeds 12 vertices";

void append(ClipPolygon& polygon, const Vector3& p) {
  error::ensure(polygon.count < ClipPolygon::kCapacity, kTooManyVertices);
  polygon.vertices[polygon.count++] = p;
}

}  // namespace

ClipPolygon ClipPolygon::from_vertices(std::span<const Vector3> points) {
  ClipPolygon polygon;
  for (const Vector3& p : points) append(polygon, p);
  return polygon;
}

ClipPolygon ClipPolygon::clip(const ClipPlane& plane, double tolerance) const {
  error::ensure(count <= kCapacity, kTooManyVertices);
  ClipPolygon result;
  if (count == 0) return result;
  const double t = tolerance;
  Vector3 previous = vertices[count - 1];
  double dp = plane.distance(previous);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Vector3& current = vertices[i];
    const double dc = plane.distance(current);
    const auto crossing = [&] { return previous + (current - previous) * (dp / (dp - dc)); };
    if (dp >= -t) {
      append(result, previous);
      if (dp > t && dc < -t) append(result, crossing());
    }
    if (dp < -t && dc > t) append(result, crossing());
    previous = current;
    dp = dc;
  }
  if (result.count < 3) result.count = 0;
  return result;
}

}  // namespace vossic::geometry::clip_polygon
