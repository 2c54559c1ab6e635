/*
 * Builds the faces that close a cut and splits polygons into triangles. Both work on indices into
 * an existing vertex list and add no vertices; splitting copies whole corners, so the data of each
 * corner travels with it.
 */
#include "core/tools/kernels/splinters/piece_clipper.hpp"

#include <utility>

namespace vossic::tools::splinters::piece_clipper {
namespace {

SplinterFace triangle_of(const SplinterFace& face, std::size_t a, std::size_t b, std::size_t c) {
  return {{face.corners[a], face.corners[b], face.corners[c]}, face.tag};
}

}  // namespace

std::vector<SplinterFace> cap_faces(std::span<const CapTriangle> triangles, std::span<const Vector3> vertices,
                                    const Vector3& normal, const CapFrame& frame, std::size_t uv_channels,
                                    double uv_scale) {
  std::vector<SplinterFace> faces;
  faces.reserve(triangles.size());
  for (const CapTriangle& triangle : triangles) {
    SplinterFace face{{}, kCapTag};
    for (std::uint32_t index : triangle) {
      const Vector3& p = vertices[index];
      const Vector3 d = p - frame.origin;
      // With uv_scale 0.5, a point 2 units along u from the origin gets u = 0.5 * 2 + 0.5 = 1.5.
      const Vector2 uv{uv_scale * frame.u.dot(d) + 0.5, uv_scale * frame.v.dot(d) + 0.5};
      SplinterCorner corner;
      corner.clip_corner.uvs.assign(uv_channels, uv);
      corner.clip_corner.source = surface_clip::VertexSource::cut_point(p);
      corner.clip_corner.position = p;
      corner.clip_corner.normal = normal;
      corner.clip_corner.colour = {1.0, 1.0, 1.0, 1.0};
      corner.vertex = index;
      corner.origin_flag = static_cast<std::uint8_t>(CornerOrigin::Cap);
      face.corners.push_back(std::move(corner));
    }
    faces.push_back(std::move(face));
  }
  return faces;
}

std::vector<SplinterFace> into_triangles(std::vector<SplinterFace> faces) {
  std::vector<SplinterFace> extra;
  for (SplinterFace& face : faces) {
    const std::size_t n = face.corners.size();
    if (n < 4) continue;
    // A fan around the third corner; the place of the face gets (c3, c4, c2).
    extra.push_back(triangle_of(face, 0, 1, 2));
    // For n = 6 this adds (5, 0, 2) and (4, 5, 2), and with (0, 1, 2) and (3, 4, 2) that makes n -
    // 2 = 4 triangles. For n = 4 the loop does not run.
    for (std::size_t k = n - 1; k >= 4; --k) extra.push_back(triangle_of(face, k, (k + 1) % n, 2));
    // The face is overwritten last, since the other triangles are read from its corners.
    face = triangle_of(face, 3, 4 % n, 2);
  }
  // Appended only now because growing faces inside the loop above would invalidate the reference
  // it holds.
  for (SplinterFace& face : extra) faces.push_back(std::move(face));
  return faces;
}

}  // namespace vossic::tools::splinters::piece_clipper
