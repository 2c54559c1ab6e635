#include "core/tools/kernels/splinters/clip_piece.hpp"

#include <cmath>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/splinters/cap.hpp"
#include "core/tools/kernels/splinters/piece_clipper.hpp"

namespace vossic::tools::splinters::piece_clipper {
namespace {

// Distances closer than this count as on the plane.
constexpr double kOnPlane = 1e-6;

// -(n · p + w) per vertex, positive inside; the sum runs x, y, z, then w.
std::vector<double> plane_values(std::span<const Vector3> vertices, const piece_planes::HullPlane& plane) {
  std::vector<double> values;
  values.reserve(vertices.size());
  for (const Vector3& p : vertices) {
    const double s = ((p.x * plane.normal.x + p.y * plane.normal.y) + p.z * plane.normal.z) + plane.offset;
    values.push_back(std::fabs(s) < kOnPlane ? 0.0 : -s);
  }
  return values;
}

struct Sides {
  bool outside = false;  // some named vertex has a value below 0
  bool inside = false;   // some named vertex has a value above 0
};

// Looks only at the vertices the working faces name: stale entries left by
// earlier cuts must not keep a piece alive or force a cut.
Sides named_sides(std::span<const SplinterFace> faces, std::span<const double> values) {
  std::vector<bool> named(values.size(), false);
  for (const SplinterFace& face : faces) {
    for (const SplinterCorner& corner : face.corners) {
      error::ensure(corner.vertex < named.size(), "piece clipper: corner names no working vertex");
      named[corner.vertex] = true;
    }
  }
  Sides sides;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!named[i]) continue;
    sides.outside = sides.outside || values[i] < 0.0;
    sides.inside = sides.inside || values[i] > 0.0;
  }
  return sides;
}

// The UV frame of a cap: origin at the first triangle's first vertex, axes
// along its first edge and across it in the plane; zero axes when either
// direction has no length.
CapFrame frame_of(const CapTriangle& first, std::span<const Vector3> vertices, const Vector3& normal) {
  const Vector3 a = vertices[first[0]];
  const Vector3 edge = vertices[first[1]] - a;
  const Vector3 across = edge.cross(normal);
  if (!(edge.length_squared() > 0.0) || !(across.length_squared() > 0.0)) return {{}, {}, a};
  return {edge / edge.length(), across / across.length(), a};
}

}  // namespace

std::optional<ClippedPiece> clip_piece(std::span<const SplinterFace> source_faces,
                                       std::span<const Vector3> positions,
                                       std::span<const piece_planes::HullPlane> planes, std::size_t uv_channels,
                                       double uv_scale) {
  ClippedPiece piece{{source_faces.begin(), source_faces.end()}, {positions.begin(), positions.end()}};
  bool cut_once = false;
  for (const piece_planes::HullPlane& plane : planes) {
    PlaneCut cut;
    cut.values = plane_values(piece.vertices, plane);
    const Sides sides = named_sides(piece.faces, cut.values);
    if (!sides.outside && !cut_once) continue;
    if (!sides.inside) return std::nullopt;

    std::vector<SplinterFace> kept;
    kept.reserve(piece.faces.size());
    for (SplinterFace& face : piece.faces) {
      if (auto inside = cut.cut_face(std::move(face), piece.vertices)) kept.push_back(std::move(*inside));
    }
    piece.faces = std::move(kept);

    // A cap the planar kernel refuses is left out: the splinter stays open
    // there rather than being closed by a wrong cap.
    const auto triangles = cap::cap_triangles(cut.closing_edges, piece.vertices, plane.normal);
    if (triangles && !triangles->empty()) {
      const CapFrame frame = frame_of(triangles->front(), piece.vertices, plane.normal);
      for (SplinterFace& cap : cap_faces(*triangles, piece.vertices, plane.normal, frame, uv_channels, uv_scale)) {
        piece.faces.push_back(std::move(cap));
      }
    }
    cut_once = true;
  }
  piece.faces = into_triangles(std::move(piece.faces));
  return piece;
}

}  // namespace vossic::tools::splinters::piece_clipper
