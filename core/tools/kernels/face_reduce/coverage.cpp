#include "core/tools/kernels/face_reduce/coverage.hpp"

#include <cmath>

#include "core/error/internal_fault.hpp"
#include "core/tools/common/newell_sum.hpp"

namespace vossic::tools::face_reduce::coverage {

namespace {

// Normals this close count as one direction (or, negated, as opposite ones).
constexpr double kParallel = 0.99;
// Planes whose distances differ by less than this coincide.
constexpr double kPlaneDistance = 0.001;
// A face with less than this share of its area uncovered counts as covered.
constexpr double kUncoveredShare = 0.01;

FaceTriangle face_triangle(const splinters::SplinterFace& face, std::span<const Vector3> positions) {
  error::ensure(face.corners.size() >= 3, "index out of bounds: a covered face needs three corners");
  FaceTriangle triangle;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::uint32_t vertex = face.corners[k].vertex;
    error::ensure(vertex < positions.size(), "index out of bounds: corner vertex beyond the positions");
    triangle[k] = positions[vertex];
  }
  return triangle;
}

double newell_area(std::span<const Vector3> points) { return splinters::newell_sum(points).length() * 0.5; }

// One side of an edge slab: points with s >= 0 (outside) or s <= 0 (inside),
// plus the crossings of the slab's edge line.
Polygon slab_part(const Polygon& polygon, const std::vector<double>& side, bool outside) {
  Polygon part;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const std::size_t next = (i + 1) % polygon.size();
    const double s = side[i];
    const double t = side[next];
    if (outside ? s >= 0.0 : s <= 0.0) part.push_back(polygon[i]);
    if ((s < 0.0 && 0.0 < t) || (s > 0.0 && 0.0 > t)) {
      const double along = s / (s - t);
      part.push_back(polygon[i] + (polygon[next] - polygon[i]) * along);
    }
  }
  return part;
}

}  // namespace

std::vector<Polygon> outside_parts(Polygon polygon, const FaceTriangle& triangle) {
  const Vector3 n = (triangle[1] - triangle[0]).cross(triangle[2] - triangle[0]);
  if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0) return {std::move(polygon)};

  std::vector<Polygon> parts;
  Polygon current = std::move(polygon);
  for (std::size_t k = 0; k < 3; ++k) {
    const Vector3& corner = triangle[k];
    const Vector3 slab_normal = (triangle[(k + 1) % 3] - corner).cross(n);
    std::vector<double> side;
    side.reserve(current.size());
    for (const Vector3& p : current) side.push_back((p - corner).dot(slab_normal));

    Polygon outside = slab_part(current, side, true);
    if (outside.size() >= 3) parts.push_back(std::move(outside));
    Polygon inside = slab_part(current, side, false);
    if (inside.size() < 3) return parts;
    current = std::move(inside);
  }
  // What is left lies inside all three slabs: covered.
  return parts;
}

double remaining_area(const FaceTriangle& triangle, std::span<const FaceTriangle> clipping) {
  std::vector<Polygon> pieces = {Polygon(triangle.begin(), triangle.end())};
  for (const FaceTriangle& t : clipping) {
    std::vector<Polygon> next;
    for (Polygon& piece : pieces) {
      for (Polygon& part : outside_parts(std::move(piece), t)) next.push_back(std::move(part));
    }
    pieces = std::move(next);
  }
  double area = -0.0;
  for (const Polygon& piece : pieces) {
    if (piece.size() >= 3) area += newell_area(piece);
  }
  return area;
}

std::vector<bool> covered_faces(std::span<const splinters::SplinterFace> faces, std::span<const Vector3> positions) {
  std::vector<FaceTriangle> triangles;
  triangles.reserve(faces.size());
  for (const splinters::SplinterFace& face : faces) triangles.push_back(face_triangle(face, positions));

  std::vector<FacePlane> planes;
  for (std::size_t f = 0; f < triangles.size(); ++f) {
    const auto& [a, b, c] = triangles[f];
    const Vector3 cross = (b - a).cross(c - a);
    const Vector3 n = cross / cross.length();
    const double distance = n.x * a.x + n.y * a.y + n.z * a.z;
    // A zero-area triangle has a NaN normal and matches no group.
    FacePlane* joined = nullptr;
    for (FacePlane& g : planes) {
      if (g.normal.dot(n) >= kParallel && std::abs(g.offset + distance) < kPlaneDistance) {
        joined = &g;
        break;
      }
    }
    if (joined != nullptr) {
      joined->members.push_back(f);
    } else {
      planes.push_back({{f}, n, -distance});
    }
  }

  std::vector<bool> covered(faces.size(), false);
  for (const FacePlane& g : planes) {
    const FacePlane* opposite = nullptr;
    for (const FacePlane& h : planes) {
      if (h.normal.dot(g.normal) <= -kParallel && std::abs(h.offset + g.offset) < kPlaneDistance) {
        opposite = &h;
        break;
      }
    }
    if (opposite == nullptr) continue;
    std::vector<FaceTriangle> clipping;
    for (std::size_t member : opposite->members) clipping.push_back(triangles[member]);
    for (std::size_t member : g.members) {
      const double uncovered = remaining_area(triangles[member], clipping);
      const double area = newell_area(triangles[member]);
      // A zero area gives a NaN or infinite ratio, which never counts as covered.
      covered[member] = uncovered / area < kUncoveredShare;
    }
  }
  return covered;
}

}  // namespace vossic::tools::face_reduce::coverage
