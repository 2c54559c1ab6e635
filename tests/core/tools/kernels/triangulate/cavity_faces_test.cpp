/*
 * Runs the cavity triangulation from polygon mesh to point and triangle lists and checks the
 * geometry that comes back. The shared helpers supply a box placed away from the origin and one
 * set of refinement limits with an anisotropic stretch. Each success case first turns the tagged
 * points into positions, because triangles index the result's point list and not the mesh's
 * vertices. The last case checks which error an open mesh or a set cancel flag gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "core/tools/kernels/triangulate/triangulate.hpp"

namespace vossic::tools::triangulate {
namespace {

// A box [100, 101] x [200, 202] x [300, 300.5] as six outward quads.
PolygonMesh box() {
  PolygonMesh mesh;
  for (int i = 0; i < 8; ++i) {
    // The corners run round the bottom as 0 to 3 and round the top as 4 to 7: i = 2 gives x = 101,
    // y = 202, z = 300, and i = 3 steps back to x = 100.
    mesh.positions.push_back({100.0 + (((i + 1) / 2) % 2), 200.0 + 2.0 * ((i / 2) % 2), 300.0 + 0.5 * (i / 4)});
  }
  mesh.polygon_sizes.assign(6, 4);
  mesh.polygon_vertices = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 2, 3, 7, 6, 1, 2, 6, 5, 0, 4, 7, 3};
  return mesh;
}

double off_box(const Vector3& p) {
  // Measures to the six planes, not the bounded faces, so a point on a plane but beyond the box
  // also gives 0.
  return std::min({std::fabs(p.x - 100), std::fabs(p.x - 101), std::fabs(p.y - 200), std::fabs(p.y - 202),
                   std::fabs(p.z - 300), std::fabs(p.z - 300.5)});
}

TriangulateParameters cavity_parameters() {
  TriangulateParameters parameters;
  parameters.max_area = 0.05;
  parameters.min_angle = 20.0;
  parameters.anisotropy = {Anisotropy{1.5, {0, 1, 1}}, Anisotropy{}};
  // Lets a mesh with edges on a single polygon through, which the lone polygon with a hole needs.
  parameters.closed = false;
  return parameters;
}

// Input vertices come back once each by index; new points lie on the box in
// the caller's space; triangles index the points and face outward.
TEST(TriangulateCavityFaces, KeepsInputVerticesAndMapsNewPointsBack) {
  const PolygonMesh mesh = box();
  const auto result = triangulate_cavity_faces(mesh, {}, cavity_parameters(), planar_triangulation::never_cancelled());
  ASSERT_TRUE(result);
  std::set<std::uint32_t> inputs;
  // Filled in the order of the result's points, so that a triangle's indices can be used on it
  // directly.
  std::vector<Vector3> positions;
  for (const CavityPoint& point : result->points) {
    if (point.tag == CavityPoint::Tag::InputVertex) {
      EXPECT_TRUE(inputs.insert(point.index).second);
      positions.push_back(mesh.positions.at(point.index));
    } else {
      // Doubles near 300 are about 5.7e-14 apart, so mapping back from the working space can't be
      // held to exact equality.
      EXPECT_LE(off_box(point.position), 1e-12);
      positions.push_back(point.position);
    }
  }
  EXPECT_EQ(inputs, (std::set<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_GT(result->points.size(), 8u);
  const Vector3 centre{100.5, 201, 300.25};
  for (const auto& [a, b, c] : result->triangles) {
    ASSERT_LT(std::max({a, b, c}), positions.size());
    const Vector3 n = (positions[b] - positions[a]).cross(positions[c] - positions[a]);
    // The box is convex, so the vector from its centre to a triangle's centroid points outwards,
    // and a positive product means the normal does too.
    EXPECT_GT(n.dot((positions[a] + positions[b] + positions[c]) / 3.0 - centre), 0.0);
  }
}

TEST(TriangulateCavityFaces, PolygonWithAHoleIsTriangulatedAroundIt) {
  PolygonMesh mesh;
  mesh.positions = {{0, 0, 5}, {4, 0, 5}, {4, 4, 5}, {0, 4, 5}, {1, 1, 5}, {3, 1, 5}, {3, 3, 5}, {1, 3, 5}};
  mesh.polygon_sizes = {8};
  mesh.polygon_vertices = {0, 1, 2, 3, 4, 5, 6, 7};
  // Marks the last four of polygon 0's eight vertices as the hole, the square [1, 3]^2, which here
  // turns the same way as the outer square.
  const FaceHole hole{0, 4, 4};
  const auto result =
      triangulate_cavity_faces(mesh, std::span(&hole, 1), cavity_parameters(), planar_triangulation::never_cancelled());
  ASSERT_TRUE(result);
  const auto position = [&](std::uint32_t i) {
    const CavityPoint& p = result->points.at(i);
    return p.tag == CavityPoint::Tag::InputVertex ? mesh.positions.at(p.index) : p.position;
  };
  double area = 0.0;
  for (const auto& [a, b, c] : result->triangles) {
    const Vector3 centroid = (position(a) + position(b) + position(c)) / 3.0;
    EXPECT_FALSE(centroid.x > 1 && centroid.x < 3 && centroid.y > 1 && centroid.y < 3);
    area += 0.5 * (position(b) - position(a)).cross(position(c) - position(a)).length();
  }
  // The outer square's 16 less the hole's 4; a gap or an overlap would shift the sum even where
  // every centroid is outside the hole.
  EXPECT_NEAR(area, 12.0, 1e-12);
}

TEST(TriangulateCavityFaces, ErrorsAreTheToolsErrors) {
  PolygonMesh mesh = box();
  mesh.polygon_sizes.pop_back();
  // Five quads need 20 indices. The dropped quad is the face at x = 100, whose four edges now have
  // one polygon each.
  mesh.polygon_vertices.resize(20);
  TriangulateParameters parameters = cavity_parameters();
  parameters.closed = true;
  const auto open = triangulate_cavity_faces(mesh, {}, parameters, planar_triangulation::never_cancelled());
  ASSERT_FALSE(open);
  EXPECT_EQ(open.error().kind(), TriangulateErrorKind::EdgeOnOnePolygon);
  const planar_triangulation::CancelFlag set{1};
  const auto cancelled = triangulate_cavity_faces(box(), {}, cavity_parameters(), set);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error(), TriangulateError(TriangulateErrorKind::Cancelled));
}

}  // namespace
}  // namespace vossic::tools::triangulate
