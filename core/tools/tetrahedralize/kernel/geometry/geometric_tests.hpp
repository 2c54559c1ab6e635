#pragma once

#include <array>
#include <optional>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/kernel/elements.hpp"

// Floating-point predicates of the tetrahedral meshing, with the tolerances
// the passes are tuned to. None keeps state.
namespace vossic::tools::tetrahedralize::geometric_tests {

using Triangle = std::array<Vector3, 3>;
using TetrahedronCorners = std::array<Vector3, 4>;

// The centre of the sphere through four points; none when the points are
// (nearly) coplanar.
std::optional<Vector3> sphere_centre(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3);

// Whether the closed segment from a to b meets the closed triangle; false for
// a segment parallel to the triangle's plane and for degenerate input.
bool intersect_triangle_line(const Triangle& triangle, const Vector3& a, const Vector3& b);

// The same test for one triangle against many segments: its edges and the
// parallel bound's lengths are worked out once, in the same operations.
class TriangleSegmentTest {
 public:
  explicit TriangleSegmentTest(const Triangle& triangle);
  bool crosses(const Vector3& a, const Vector3& b) const;

 private:
  Vector3 first_;
  Vector3 e1_;
  Vector3 e2_;
  double scale_;  // the parallel ratio times both edge lengths
  Vector3 t_row_;  // the inverse's first row times the determinant
};

// Whether two triangles cross. Triangles that share a corner position (within
// 1e-8 of the first triangle's first edge) never count as crossing.
bool intersect_triangle_triangle(const Triangle& first, const Triangle& second);

// Whether a boundary triangle enters a tetrahedron. Corners are matched by
// their point numbers: touching at shared corners does not count, a triangle
// that is a face does not intersect.
bool intersect_tetrahedron_triangle(const TetrahedronCorners& tetrahedron, const Triangle& triangle,
                                    const std::array<mesh::PointIndex, 4>& tetrahedron_points,
                                    const std::array<mesh::PointIndex, 3>& triangle_points);

// The same test for one tetrahedron against many triangles: its outward
// face normals and their lengths are worked out once, on the first triangle
// that shares no corner with it, in the same operations, so every verdict is
// the one intersect_tetrahedron_triangle gives.
class TetrahedronTriangleTest {
 public:
  TetrahedronTriangleTest(const TetrahedronCorners& tetrahedron, const std::array<mesh::PointIndex, 4>& points)
      : tetrahedron_(tetrahedron), points_(points) {}
  bool intersects(const Triangle& triangle, const std::array<mesh::PointIndex, 3>& triangle_points) {
    return intersects(triangle, triangle_points, tolerance(triangle));
  }
  // The same with the triangle's tolerance worked out once by the caller
  // that asks many tetrahedra about one triangle.
  bool intersects(const Triangle& triangle, const std::array<mesh::PointIndex, 3>& triangle_points, double tolerance);
  // The triangle's distance tolerance: a small part of its first edge.
  static double tolerance(const Triangle& triangle);

  // Face k's outward normal (face k as in the corner test) and its length.
  struct Planes {
    explicit Planes(const TetrahedronCorners& tetrahedron);
    std::array<Vector3, 4> normals;
    std::array<double, 4> lengths;
  };

 private:
  const TetrahedronCorners& tetrahedron_;
  std::array<mesh::PointIndex, 4> points_;
  std::optional<Planes> planes_;
  // Its faces as segment tests, made for the first triangle that needs them.
  std::optional<std::array<TriangleSegmentTest, 4>> face_tests_;
};

}  // namespace vossic::tools::tetrahedralize::geometric_tests
