#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/tools/tetrahedralize/kernel/geometry/geometric_tests.hpp"

// The test of a tetrahedron against a boundary triangle that may share corners
// with it. Shared corners decide the method: along a shared edge the third
// corner must lie inside the tetrahedron's wedge; at a shared corner the
// triangle's corner must open into one of the tetrahedron's corners; without
// shared corners separating faces reject early before the edge tests.
namespace vossic::tools::tetrahedralize::geometric_tests {
namespace {

// Slack of the wedge and corner-cone tests (in units of the edge vectors).
constexpr double kConeSlack = -1e-8;
constexpr double kTolerance = 1e-8;

// Each face's corners, the opposite corner last.
constexpr int kFaces[4][4] = {{1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}, {0, 1, 2, 3}};

bool usable_gram(double g) { return g != 0.0 && std::isfinite(g); }

// Whether the direction d lies in the cone spanned by e1 and e2 at their
// common start, with the slack above; g is their Gram determinant.
bool in_corner(const Vector3& e1, const Vector3& e2, double g, const Vector3& d) {
  const double s = (e2.length_squared() * e1.dot(d) - e1.dot(e2) * e2.dot(d)) / g;
  const double t = (e1.length_squared() * e2.dot(d) - e1.dot(e2) * e1.dot(d)) / g;
  return s > kConeSlack && t > kConeSlack;
}

bool shares_edge(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p, const Vector3& q) {
  Vector3 u = b - a;
  const double length = u.length();
  if (length != 0.0) u = u / length;
  const Vector3 pa = p - a;
  const Vector3 qa = q - a;
  const Vector3 pp = pa - u * pa.dot(u);
  const Vector3 qp = qa - u * qa.dot(u);
  const double g = pp.length_squared() * qp.length_squared() - pp.dot(qp) * pp.dot(qp);
  if ((g == 0.0 && !std::signbit(g)) || !std::isfinite(g)) return true;
  const Vector3 ca = c - a;
  const double alpha = (qp.length_squared() * pp.dot(ca) - pp.dot(qp) * qp.dot(ca)) / g;
  const double beta = (pp.length_squared() * qp.dot(ca) - pp.dot(qp) * pp.dot(ca)) / g;
  return alpha >= kConeSlack && beta >= kConeSlack;
}

bool shares_corner(const Vector3& s, const Vector3& b_corner, const Vector3& c_corner,
                   const std::array<Vector3, 3>& others, double eps) {
  const Vector3 b = b_corner - s;
  const Vector3 c = c_corner - s;
  const Vector3 triangle_normal = b.cross(c);
  const double triangle_gram = b.length_squared() * c.length_squared() - b.dot(c) * b.dot(c);
  const double eps4 = eps * eps * eps * eps;
  constexpr int kPairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (const auto& pair : kPairs) {
    const Vector3 e1 = others[pair[0]] - s;
    const Vector3 e2 = others[pair[1]] - s;
    Vector3 d = triangle_normal.cross(e1.cross(e2));
    if (d.length() < eps4 || !usable_gram(triangle_gram)) continue;
    if (d.dot(b + c) < 0.0) d = -d;
    const double d2 = d.length_squared();
    if (d2 != 0.0) d = d / std::sqrt(d2);
    if (!in_corner(b, c, triangle_gram, d)) continue;
    const double face_gram = e1.length_squared() * e2.length_squared() - e1.dot(e2) * e1.dot(e2);
    if (usable_gram(face_gram) && in_corner(e1, e2, face_gram, d)) return true;
  }
  return false;
}

}  // namespace

TetrahedronTriangleTest::Planes::Planes(const TetrahedronCorners& p) {
  for (std::size_t f = 0; f < 4; ++f) {
    const auto& face = kFaces[f];
    const Vector3& first = p[face[0]];
    Vector3 n = (p[face[1]] - first).cross(p[face[2]] - first);
    if ((p[face[3]] - first).dot(n) > 0.0) n = -n;
    normals[f] = n;
    lengths[f] = n.length();
  }
}

namespace {

bool no_shared_corner(const TetrahedronCorners& p, const TetrahedronTriangleTest::Planes& planes,
                      std::optional<std::array<TriangleSegmentTest, 4>>& face_tests, const Triangle& q, double eps) {
  bool outside_some_face[3] = {false, false, false};
  for (std::size_t f = 0; f < 4; ++f) {
    const Vector3& first = p[kFaces[f][0]];
    const Vector3& n = planes.normals[f];
    const double limit = eps * planes.lengths[f];
    int outside_count = 0;
    for (int i = 0; i < 3; ++i) {
      if ((q[i] - first).dot(n) >= limit) {
        outside_some_face[i] = true;
        ++outside_count;
      }
    }
    if (outside_count == 3) return false;
  }
  for (const bool outside : outside_some_face) {
    if (!outside) return true;
  }
  constexpr int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  const TriangleSegmentTest triangle(q);
  for (const auto& edge : kEdges) {
    if (triangle.crosses(p[edge[0]], p[edge[1]])) return true;
  }
  // The faces' tests serve every triangle that gets this far.
  if (!face_tests) {
    face_tests.emplace(std::array<TriangleSegmentTest, 4>{TriangleSegmentTest({p[0], p[1], p[2]}),
                                                          TriangleSegmentTest({p[1], p[2], p[3]}),
                                                          TriangleSegmentTest({p[2], p[3], p[0]}),
                                                          TriangleSegmentTest({p[3], p[0], p[1]})});
  }
  for (const TriangleSegmentTest& face_triangle : *face_tests) {
    for (int i = 0; i < 3; ++i) {
      if (face_triangle.crosses(q[i], q[(i + 1) % 3])) return true;
    }
  }
  return false;
}

}  // namespace

bool intersect_tetrahedron_triangle(const TetrahedronCorners& tetrahedron, const Triangle& triangle,
                                    const std::array<mesh::PointIndex, 4>& tetrahedron_points,
                                    const std::array<mesh::PointIndex, 3>& triangle_points) {
  return TetrahedronTriangleTest(tetrahedron, tetrahedron_points).intersects(triangle, triangle_points);
}

double TetrahedronTriangleTest::tolerance(const Triangle& triangle) {
  return kTolerance * (triangle[0] - triangle[1]).length();
}

bool TetrahedronTriangleTest::intersects(const Triangle& triangle, const std::array<mesh::PointIndex, 3>& triangle_points,
                                         double eps) {
  const TetrahedronCorners& tetrahedron = tetrahedron_;
  const std::array<mesh::PointIndex, 4>& tetrahedron_points = points_;
  // Per triangle corner, the first tetrahedron corner with its number.
  int match[3] = {-1, -1, -1};
  int shared = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (tetrahedron_points[j] == triangle_points[i]) {
        match[i] = j;
        ++shared;
        break;
      }
    }
  }
  // Most triangles the cleanup asks about share no corner: they need none
  // of the sorting below.
  if (shared == 0) {
    if (!planes_) planes_.emplace(tetrahedron);
    return no_shared_corner(tetrahedron, *planes_, face_tests_, triangle, eps);
  }
  if (shared == 3) return false;
  bool tetrahedron_corner_shared[4] = {false, false, false, false};
  for (const int j : match) {
    if (j >= 0) tetrahedron_corner_shared[j] = true;
  }
  // The tetrahedron's other corners in corner order (in place: the cleanup
  // asks this of every tetrahedron near an uncovered triangle).
  std::array<Vector3, 4> others{};
  std::size_t other_count = 0;
  for (int j = 0; j < 4; ++j) {
    if (!tetrahedron_corner_shared[j]) others[other_count++] = tetrahedron[j];
  }
  // The triangle's shared corners first, then the rest, each in corner order.
  int order[3];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    if (match[i] >= 0) order[n++] = i;
  }
  for (int i = 0; i < 3; ++i) {
    if (match[i] < 0) order[n++] = i;
  }
  if (shared == 2 && other_count >= 2) {
    return shares_edge(triangle[order[0]], triangle[order[1]], triangle[order[2]], others[0], others[1]);
  }
  if (shared == 1 && other_count >= 3) {
    return shares_corner(triangle[order[0]], triangle[order[1]], triangle[order[2]], {others[0], others[1], others[2]},
                         eps);
  }
  if (!planes_) planes_.emplace(tetrahedron);
  return no_shared_corner(tetrahedron, *planes_, face_tests_, triangle, eps);
}

}  // namespace vossic::tools::tetrahedralize::geometric_tests
