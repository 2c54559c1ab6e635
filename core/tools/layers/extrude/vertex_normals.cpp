/*
 * Computes unit face normals for a triangle list and, from them, an angle-weighted unit normal for
 * one vertex at a time. face_normals comes first: it checks the corner indices and stores each
 * normal at its triangle's index, where vertex_normal looks it up through the face of each fan
 * corner. vertex_normal checks no index itself, so it needs triangles that have passed
 * face_normals and a fan whose flipped marks are already set. Both rescale very small vectors so
 * that underflow is not mistaken for zero length.
 */
#include "core/tools/layers/extrude/vertex_normals.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

namespace vossic::tools::extrude {

namespace {

using layer_span::fan_walk::Triangle;

// Tiny but proper triangles have cross products whose squared length
// underflows to 0; scaled by 2^86 they square to a normal number again.
constexpr double kRescale = 0x1p86;
constexpr double kUnscale = 0x1p-86;

// The vector divided by its length, retrying once with the vector scaled up
// when its squared length underflows; none when it is still 0.
std::optional<Vector3> normalised(Vector3 v) {
  double length_squared = v.length_squared();
  if (length_squared == 0.0) {
    // A length of 1e-170 squares to 1e-340, which a double rounds to 0; scaled by about 7.7e25 it
    // squares to about 6e-289. The factor needs no undoing here, because v is divided by its own
    // scaled length.
    v *= kRescale;
    length_squared = v.length_squared();
    if (length_squared == 0.0) return std::nullopt;
  }
  return v / std::sqrt(length_squared);
}

// |v|, rescaled around the square when the plain squared length underflows.
double rescued_length(const Vector3& v) {
  const double length_squared = v.length_squared();
  if (length_squared != 0.0) return std::sqrt(length_squared);
  return (v * kRescale).length() * kUnscale;
}

// The order of the tests decides which error is reported: with n = 4, corners {1, 7, 1} give
// duplicate_vertex, because a[0] is compared with a[2] before a[1] is checked against n.
std::optional<LayerError> corner_fault(const Triangle& a, std::size_t n, std::uint32_t face) {
  if (a[0] >= n) return LayerError::unknown_vertex(face);
  if (a[0] == a[2]) return LayerError::duplicate_vertex(face);
  if (a[1] >= n) return LayerError::unknown_vertex(face);
  if (a[1] == a[0]) return LayerError::duplicate_vertex(face);
  if (a[2] >= n) return LayerError::unknown_vertex(face);
  if (a[2] == a[1]) return LayerError::duplicate_vertex(face);
  return std::nullopt;
}

}  // namespace

std::expected<std::vector<Vector3>, LayerError> face_normals(std::span<const Vector3> positions,
                                                            std::span<const Triangle> triangles) {
  std::vector<Vector3> normals;
  normals.reserve(triangles.size());
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const Triangle& a = triangles[i];
    const auto face = static_cast<std::uint32_t>(i);
    // Must precede the position reads below, which index with the corners directly.
    if (auto fault = corner_fault(a, positions.size(), face)) return std::unexpected(*fault);
    const Vector3& p0 = positions[a[0]];
    const auto normal = normalised((positions[a[1]] - p0).cross(positions[a[2]] - p0));
    if (!normal) return std::unexpected(LayerError::degenerate_face(face));
    normals.push_back(*normal);
  }
  return normals;
}

std::expected<Vector3, LayerError> vertex_normal(std::span<const Vector3> positions,
                                                 std::span<const Triangle> triangles,
                                                 std::span<const Vector3> unit_face_normals, std::uint32_t vertex,
                                                 const layer_span::fan_walk::FanList& fan) {
  if (fan.empty()) return Vector3{};
  const Vector3& p = positions[vertex];
  Vector3 sum;
  for (const auto& corner : fan) {
    const Triangle& face = triangles[corner.face];
    const Vector3 d1 = positions[face[(corner.corner + 2) % 3]] - p;
    const Vector3 d2 = positions[face[(corner.corner + 1) % 3]] - p;
    // atan2 gives the angle in 0..pi without dividing by the edge lengths: perpendicular unit
    // edges have cross length 1 and dot 0, so pi/2. A cross length lost to underflow would make
    // the angle 0 or pi.
    const double angle = std::atan2(rescued_length(d1.cross(d2)), d1.dot(d2));
    sum += unit_face_normals[corner.face] * (corner.flipped ? -angle : angle);
  }
  const auto normal = normalised(sum);
  if (!normal) return std::unexpected(LayerError::null_vertex_normal(vertex));
  return *normal;
}

}  // namespace vossic::tools::extrude
