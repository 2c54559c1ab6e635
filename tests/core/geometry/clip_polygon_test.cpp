/*
 * Clips convex polygons against planes and compares the exact vertex lists, including their order,
 * then tests the limit of 12 vertices. A point is kept when its product with the plane normal is
 * at least the offset minus the tolerance, and cuts are placed on the plane itself, not at the
 * edge of the tolerance band.
 */
#include "core/geometry/clip_polygon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error/internal_fault.hpp"

namespace vossic::geometry::clip_polygon {
namespace {

std::vector<Vector3> vertices_of(const ClipPolygon& p) { return {p.points().begin(), p.points().end()}; }

// The plane z = 0 keeping z ≥ −t.
const ClipPlane kUp{{0, 0, 1}, 0.0};

TEST(ClipPolygon, Cases) {
  struct Case {
    const char* name;
    std::vector<Vector3> input;
    ClipPlane plane;
    double tolerance;
    std::vector<Vector3> expected;
  };
  const Vector3 a{0, 0, 1}, b{1, 0, 1}, c{0, 1, 1};
  // The expected order comes from walking the edges, starting with the one from the last vertex to
  // the first. An edge gives its start if that is kept, then its crossing. For the quadrilateral:
  // crossing (0, 0, 0), the two kept vertices, then crossing (1, 0, 0).
  const Case cases[] = {
      {"wholly kept, starting with the last vertex", {a, b, c}, kUp, 0.0, {c, a, b}},
      {"wholly beyond", {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}, kUp, 0.0, {}},
      {"one vertex beyond: quadrilateral", {{0, 0, 1}, {2, 0, 1}, {0, 0, -1}}, kUp, 0.0,
       {{0, 0, 0}, {0, 0, 1}, {2, 0, 1}, {1, 0, 0}}},
      {"one vertex kept: triangle", {{0, 0, 1}, {2, 0, -1}, {0, 0, -1}}, kUp, 0.0,
       {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}},
      {"one vertex on the plane, others beyond", {{0, 0, 0}, {1, 0, -1}, {0, 1, -1}}, kUp, 0.0, {}},
      {"lying in the plane survives whole", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, kUp, 0.0,
       {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}},
      {"within the band is kept and not cut", {{0, 0, 0.05}, {1, 0, -0.05}, {0, 1, 0.0}}, kUp, 0.1,
       {{0, 1, 0.0}, {0, 0, 0.05}, {1, 0, -0.05}}},
      {"edge ending in the band is not cut", {{0, 0, 1}, {1, 0, -0.05}, {0, 1, -1}}, kUp, 0.1,
       {{0, 0.5, 0}, {0, 0, 1}, {1, 0, -0.05}}},
      {"offset plane", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{1, 0, 0}, 2.0}, 0.0,
       {{2, 0, 0}, {4, 0, 0}, {2, 2, 0}}},
      {"empty stays empty", {}, kUp, 0.0, {}},
  };
  for (const Case& c : cases) {
    const ClipPolygon result = ClipPolygon::from_vertices(c.input).clip(c.plane, c.tolerance);
    EXPECT_EQ(vertices_of(result), c.expected) << c.name;
  }
}

TEST(ClipPolygon, ClippingATriangleByFourPlanesStaysInCapacity) {
  ClipPolygon p = ClipPolygon::from_vertices(std::vector<Vector3>{{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}});
  // The last two planes have negated normals and offsets, so −x ≥ −1 means x ≤ 1. When y ≤ 1 is
  // applied, (1, 1) already lies on the plane and must not be added twice, or the count would be
  // 5.
  const ClipPlane planes[] = {{{1, 0, 0}, 0}, {{0, 1, 0}, 0}, {{-1, 0, 0}, -1}, {{0, -1, 0}, -1}};
  for (const ClipPlane& plane : planes) p = p.clip(plane, 0.0);
  // The hypotenuse x + y = 2 touches the unit square only at (1, 1), so the
  // whole square remains.
  EXPECT_EQ(p.count, 4u);
  for (const Vector3& v : p.points()) {
    EXPECT_GE(v.x, 0.0);
    EXPECT_LE(v.x, 1.0);
    EXPECT_GE(v.y, 0.0);
    EXPECT_LE(v.y, 1.0);
  }
}

TEST(ClipPolygon, TooManyVerticesIsAFault) {
  std::vector<Vector3> thirteen(13, Vector3{0, 0, 1});
  try {
    ClipPolygon::from_vertices(thirteen);
    FAIL() << "no fault";
  } catch (const error::InternalFault& fault) {
    EXPECT_EQ(fault.message(), "clip polygon exceeds 12 vertices");
  }
  // Twelve vertices cut by a plane across one edge would need 13 slots.
  std::vector<Vector3> ring;
  for (int i = 0; i < 12; ++i) {
    const double angle = 2.0 * 3.141592653589793 * i / 12.0;
    ring.push_back({std::cos(angle), std::sin(angle), 0.0});
  }
  const ClipPolygon full = ClipPolygon::from_vertices(ring);
  // Cut off vertex 0 only: it is replaced by two crossing points.
  const ClipPlane near_vertex0{{-1, 0, 0}, -0.99};
  // The plane keeps x ≤ 0.99. Vertex 0 has x = 1 and its neighbours cos 30° ≈ 0.866, so 11
  // vertices stay and two crossings join them: 13.
  EXPECT_THROW(full.clip(near_vertex0, 0.0), error::InternalFault);
}

}  // namespace
}  // namespace vossic::geometry::clip_polygon
