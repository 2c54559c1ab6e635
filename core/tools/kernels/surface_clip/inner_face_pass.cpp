/*
 * Visits the tetrahedron faces that have a neighbour entry, triangulates what the keep predicate
 * admits and appends each triangle with generated uvs. The triangles of one face share a drawn
 * rotation and drawn offsets, so the mapping is continuous across that face. One generator serves
 * the whole walk, so the visiting order and the faces kept earlier affect the uvs of later ones.
 */
#include "core/tools/kernels/surface_clip/inner_face_pass.hpp"

#include <cmath>
#include <numbers>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/surface_clip/inner_face_uv.hpp"

namespace vossic::tools::surface_clip {

namespace {

// An orthonormal basis (b1, b2) of the plane perpendicular to the unit w,
// chosen without a branch near w = (0, 0, +-1) that could lose accuracy.
std::pair<Vector3, Vector3> plane_basis(const Vector3& w) {
  // This sign makes the divisor below 1 + |w.z|, which stays between 1 and 2 for a unit w. For w =
  // (0, 0, 1), s = -1 and k = 0.5 give b1 = (-1, 0, 0) and b2 = (0, 1, 0).
  const double s = w.z > 0 ? -1.0 : 1.0;
  const double k = 1.0 / (1.0 - w.z * s);
  const Vector3 b1{(1.0 - w.x * w.x * k) * s, -s * w.x * w.y * k, w.x};
  const Vector3 b2{-w.x * w.y * k, 1.0 - w.y * w.y * k, w.y * s};
  return {b1, b2};
}

}  // namespace

void append_inner_faces(const InnerFaceInput& input, const KeepPredicate& keep, ClippedSurface& result) {
  error::ensure(input.neighbours.size() <= input.corners.size(), "inner faces: more neighbour entries than tetrahedra");
  error::ensure(input.cut_segments.size() >= 4 * input.neighbours.size(), "inner faces: too few cut-segment lists");
  InnerFaceUv generator;
  for (std::size_t t = 0; t < input.neighbours.size(); ++t) {
    const TetrahedronCorners& corners = input.corners[t];
    for (std::uint32_t f = 0; f < 4; ++f) {
      if (!input.neighbours[t][f]) continue;
      const std::optional<FaceFrame> frame = FaceFrame::make(corners, f);
      if (!frame) continue;
      // The cut lists lie four to a tetrahedron, so face 2 of tetrahedron 3 reads list 14.
      const auto triangles = inner_face_triangles(*frame, corners, f, input.cut_segments[4 * t + f], keep);
      if (triangles.empty()) continue;

      // Drawn only once the face is known to have triangles, so an empty face uses up no values;
      // the angle comes before the offsets, and swapping them would change the uvs.
      const double turns = static_cast<double>(generator.draw_single()) * InnerFaceUv::draw_scale;
      const double theta = turns * (2.0 * std::numbers::pi);
      const double sine = std::sin(theta);
      const double cosine = std::cos(theta);
      const std::vector<Vector2> offsets = generator.draw(0, input.uv_channel_count);
      const auto [b1, b2] = plane_basis(frame->w);
      const CornerFlags flags = corner_flags::inner_face(TetrahedronIndex(static_cast<std::uint32_t>(t)), f);

      for (const Triangle3& triangle : triangles) {
        std::vector<ClipCorner> polygon(3);
        for (std::size_t i = 0; i < 3; ++i) {
          const Vector3& p = triangle[i];
          const Vector3 r = p - frame->origin;
          const double U = r.dot(b1);
          const double V = r.dot(b2);
          ClipCorner& corner = polygon[i];
          corner.uvs.reserve(offsets.size());
          for (const Vector2& offset : offsets) {
            // Rotates (U, V) by -theta, then scales and shifts: U = 1, V = 0 at a quarter turn
            // gives (0, -1), which scale 2 and offset (0.5, 0.5) take to (0.5, -1.5).
            corner.uvs.push_back({offset.x + input.uv_scale * (U * cosine + V * sine),
                                  offset.y + input.uv_scale * (V * cosine - U * sine)});
          }
          corner.source = VertexSource::cut_point(p);
          corner.position = p;
          corner.normal = frame->w;
          corner.colour = {1.0, 1.0, 1.0, 1.0};
        }
        result.push(std::move(polygon), flags, -1);
      }
    }
  }
}

}  // namespace vossic::tools::surface_clip
