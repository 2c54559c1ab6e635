/*
 * Checks how much of a face is hidden by faces that lie in its plane and look the other way. The
 * three functions are tested separately: covered_faces gives a flag per face, remaining_area the
 * uncovered area of one triangle, and outside_parts the pieces of a polygon that a triangle leaves
 * over. Most inputs are built by flat from a few shared plane points, and faces_of turns triangles
 * into faces where these are needed.
 */
#include "core/tools/kernels/face_reduce/coverage.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vossic::tools::face_reduce::coverage {
namespace {

using splinters::SplinterFace;

// Triangles given by their corner positions; each becomes a face whose corners
// name fresh vertices.
struct Fixture {
  std::vector<Vector3> positions;
  std::vector<SplinterFace> faces;
};

Fixture faces_of(const std::vector<FaceTriangle>& triangles) {
  Fixture fixture;
  for (const FaceTriangle& t : triangles) {
    SplinterFace face;
    for (const Vector3& p : t) {
      face.corners.push_back({});
      // The index is taken before the position is appended, so it names the entry added next.
      // Corners at the same place still get separate vertices, so coverage has to be found from
      // positions, not from shared indices.
      face.corners.back().vertex = static_cast<std::uint32_t>(fixture.positions.size());
      fixture.positions.push_back(p);
    }
    fixture.faces.push_back(std::move(face));
  }
  return fixture;
}

// The triangle (a, b, c) at height z in the plane, facing +z (up) or −z.
FaceTriangle flat(Vector2 a, Vector2 b, Vector2 c, double z, bool up) {
  const Vector3 pa{a.x, a.y, z}, pb{b.x, b.y, z}, pc{c.x, c.y, z};
  const double turn = (b - a).cross(c - a);
  // A positive turn means a, b, c run counter-clockwise and face +z. When that does not match the
  // wanted side, b and c are swapped: (0,0), (1,1), (0,2) turns by +2, so asking for a downward
  // face reverses it.
  if ((turn > 0.0) == up) return {pa, pb, pc};
  return {pa, pc, pb};
}

// kMid halves the edge from kX to kY, so it splits the face of area 2 into two triangles of area
// 1.
const Vector2 kO{0, 0}, kX{2, 0}, kY{0, 2}, kMid{1, 1};
const FaceTriangle kFace = flat(kO, kX, kY, 0.0, true);

TEST(Coverage, OppositeFacesInOnePlane) {
  // The tilted triangle built from these has the unit normal (0, s, -c), so its dot product with
  // the +z normal of kFace is -0.98.
  const double c = 0.98, s = std::sqrt(1.0 - c * c);
  struct Case {
    const char* name;
    std::vector<FaceTriangle> triangles;
    std::vector<bool> expected;
  };
  // Flags follow the order of the triangles. In the two group cases the planes at 0.0006 and
  // -0.0006 are each within 0.001 of kFace but 0.0012 from each other, so they form separate
  // groups, and the one listed first decides for kFace.
  const std::vector<Case> cases = {
      {"coincident opposite triangles cover each other", {kFace, flat(kO, kX, kY, 0.0, false)}, {true, true}},
      {"half covered is not covered, the covering half is", {kFace, flat(kO, kMid, kY, 0.0, false)}, {false, true}},
      {"two opposite triangles together span the face",
       {kFace, flat(kO, kMid, kY, 0.0, false), flat(kO, kX, kMid, 0.0, false)},
       {true, true, true}},
      {"an opposite plane 0.001 away covers nothing", {kFace, flat(kO, kX, kY, 0.001, false)}, {false, false}},
      {"an opposite plane 0.0009 away still coincides", {kFace, flat(kO, kX, kY, 0.0009, false)}, {true, true}},
      {"faces facing the same way never cover", {kFace, flat(kO, kX, kY, 0.0, true)}, {false, false}},
      {"normals at dot -0.98 are not paired", {kFace, {Vector3{0, 0, 0}, {0, 2 * c, 2 * s}, {2, 0, 0}}}, {false, false}},
      {"only the first opposite group is used: a far one first",
       {kFace, flat({10, 0}, {12, 0}, {10, 2}, 0.0006, false), flat(kO, kX, kY, -0.0006, false)},
       {false, false, true}},
      {"only the first opposite group is used: the overlapping one first",
       {kFace, flat(kO, kX, kY, -0.0006, false), flat({10, 0}, {12, 0}, {10, 2}, 0.0006, false)},
       {true, true, false}},
      {"a zero-area face is never covered", {{Vector3{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, kFace}, {false, false}},
  };
  for (const Case& k : cases) {
    const Fixture fixture = faces_of(k.triangles);
    EXPECT_EQ(covered_faces(fixture.faces, fixture.positions), k.expected) << k.name;
  }
}

TEST(Coverage, RemainingAreaOfPartlyCoveredTriangle) {
  const std::vector<FaceTriangle> half = {flat(kO, kMid, kY, 0.0, false)};
  EXPECT_NEAR(remaining_area(kFace, half), 1.0, 1e-12);
  const std::vector<FaceTriangle> both = {flat(kO, kMid, kY, 0.0, false), flat(kO, kX, kMid, 0.0, false)};
  EXPECT_NEAR(remaining_area(kFace, both), 0.0, 1e-12);
  EXPECT_NEAR(remaining_area(kFace, {}), 2.0, 1e-12);
}

TEST(Coverage, OutsideParts) {
  const Polygon square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  const FaceTriangle big = flat({-10, -10}, {10, -10}, {0, 10}, 0.0, true);
  const FaceTriangle degenerate = {Vector3{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  const FaceTriangle beside = flat({5, -1}, {7, -1}, {5, 1}, 0.0, true);

  EXPECT_TRUE(outside_parts(square, big).empty());
  // A triangle that removes nothing must hand back the square itself, not a set of pieces with the
  // same total area.
  EXPECT_EQ(outside_parts(square, degenerate), std::vector<Polygon>{square});
  EXPECT_EQ(outside_parts(square, beside), std::vector<Polygon>{square});

  // The triangle's corner pokes into the square: what is outside adds up to
  // the square minus the overlap.
  const FaceTriangle corner = flat({0, 0}, {3, 0}, {0, 3}, 0.0, true);
  // The triangle covers the quarter from (0, 0) to (1, 1), since x + y is at most 2 there and its
  // long edge lies at 3. That leaves 4 - 1 = 3.
  double outside = 0.0;
  for (const Polygon& part : outside_parts(square, corner)) {
    // The cross products of successive corners add up to a vector twice as long as the area of a
    // flat polygon, whatever its number of corners.
    Vector3 newell{};
    for (std::size_t i = 0; i < part.size(); ++i) newell += part[i].cross(part[(i + 1) % part.size()]);
    outside += newell.length() * 0.5;
  }
  EXPECT_NEAR(outside, 3.0, 1e-12);
}

}  // namespace
}  // namespace vossic::tools::face_reduce::coverage
