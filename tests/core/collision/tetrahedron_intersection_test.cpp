#include "core/collision/tetrahedron_intersection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vossic::collision::tetrahedron_intersection {
namespace {

// Validly oriented: (p1 − p0) · ((p2 − p0) × (p3 − p0)) = −1.
const Tetrahedron unit{{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 1, 0}}};

Tetrahedron moved(const Tetrahedron& t, const Vector3& offset) {
  return {{t[0] + offset, t[1] + offset, t[2] + offset, t[3] + offset}};
}

Tetrahedron scaled_about(const Tetrahedron& t, const Vector3& centre, double factor) {
  Tetrahedron s = t;
  for (Vector3& c : s.corners) c = centre + (c - centre) * factor;
  return s;
}

void expect_near(const Vector3& actual, const Vector3& expected, double tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The unit tetrahedron mirrored through its face y = 0, moved 0.1 along x and
// z (so that no other faces meet in a plane) and raised by `sunk`: the two
// lie face on face, the mirror `sunk` deep in the unit one.
Tetrahedron mirror_below(double sunk) {
  return {{Vector3{0.1, sunk, 0.1}, Vector3{0.1, sunk, 1.1}, Vector3{1.1, sunk, 0.1}, Vector3{0.1, sunk - 1.0, 0.1}}};
}

TEST(TetrahedronIntersection, OverlapVolumeBoundHoldsAndIsTightFaceOnFace) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Tetrahedron flat{{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 1}}};
  const Tetrahedron with_nan{{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, nan, 0}}};
  struct Case {
    const char* name;
    Tetrahedron first, second;
    double bound;  // expected, to 1e-15; NaN: only that it holds
  };
  const Case cases[] = {
      {"apart", unit, moved(unit, {3, 0, 0}), 0.0},
      {"face on face", unit, mirror_below(0.0), 0.0},
      {"face on face, sunk 1e-3", unit, mirror_below(1e-3), 0.5e-3},
      {"the same, other way round", mirror_below(1e-3), unit, 0.5e-3},
      {"worked overlap", unit, moved(unit, {0.2, 0.1, 0.1}), nan},
      {"one inside the other", unit, moved(scaled_about(unit, {0, 0, 0}, 0.1), {0.2, 0.2, 0.2}), nan},
      {"inverted", moved(unit, {0.2, 0.1, 0.1}), Tetrahedron{{unit[1], unit[0], unit[2], unit[3]}}, nan},
      {"both flat", flat, moved(flat, {0.1, 0, 0.1}), inf},
      {"a NaN corner", unit, with_nan, inf},
  };
  for (const Case& c : cases) {
    const double bound = overlap_volume_bound(c.first, c.second);
    if (std::isinf(c.bound)) {
      EXPECT_EQ(bound, c.bound) << c.name;
    } else if (!std::isnan(c.bound)) {
      EXPECT_NEAR(bound, c.bound, 1e-15) << c.name;
    }
    const auto overlap = TetrahedronIntersection::between(c.first, c.second);
    if (overlap) {
      EXPECT_GE(bound, overlap->volume) << c.name;
    }
  }
  // Face on face the bound is the layer under the whole face; the overlap
  // is the part of it under both faces, (0.8²/2)·1e-3.
  const auto sunk = TetrahedronIntersection::between(unit, mirror_below(1e-3));
  ASSERT_TRUE(sunk.has_value());
  EXPECT_NEAR(sunk->volume, 0.32e-3, 1e-6);
}

TEST(TetrahedronIntersection, ShiftedCopyOverlap) {
  const Tetrahedron b = moved(unit, {0.2, 0.1, 0.1});
  const double r3 = 1.0 / std::sqrt(3.0);
  const auto ab = TetrahedronIntersection::between(unit, b);
  ASSERT_TRUE(ab.has_value());
  EXPECT_NEAR(ab->volume, 0.036, 1e-14);
  expect_near(ab->centroid, {0.35, 0.25, 0.25}, 1e-14, "centroid");
  expect_near(ab->normal, {-r3, -r3, -r3}, 1e-14, "normal");
  EXPECT_NEAR(ab->depth, 0.2 * std::sqrt(3.0), 1e-14);
  EXPECT_EQ(ab->allowance, 0.02);
  EXPECT_TRUE(tetrahedrons_overlap(unit, b));

  const auto ba = TetrahedronIntersection::between(b, unit);
  ASSERT_TRUE(ba.has_value());
  EXPECT_NEAR(ba->volume, 0.036, 1e-14);
  expect_near(ba->centroid, {0.35, 0.25, 0.25}, 1e-14, "centroid");
  expect_near(ba->normal, {r3, r3, r3}, 1e-14, "normal");
  EXPECT_TRUE(tetrahedrons_overlap(b, unit));
}

// The overlap is the unit tetrahedron shrunk to 0.1 at the origin; the faces
// in x = 0 and z = 0 belong to both, from the same side, and count once.
TEST(TetrahedronIntersection, SliverOverlapAlongAnAxis) {
  const auto i = TetrahedronIntersection::between(unit, moved(unit, {0, -0.9, 0}));
  ASSERT_TRUE(i.has_value());
  EXPECT_NEAR(i->volume, 1.0 / 6000.0, 1e-15);
  expect_near(i->normal, {0, 1, 0}, 1e-14, "normal");
}

TEST(TetrahedronIntersection, AllowanceFollowsTheSmallerTetrahedron) {
  // A tiny copy pushed into the unit tetrahedron's corner region: half its
  // extent along the normal is below 0.02.
  const Tetrahedron small = moved(scaled_about(unit, {0, 0, 0}, 0.01), {0.3, 0.3, 0.3});
  const Tetrahedron into = moved(small, {0.002, 0.001, 0.001});
  const auto i = TetrahedronIntersection::between(small, into);
  ASSERT_TRUE(i.has_value());
  EXPECT_LT(i->allowance, 0.02);
  EXPECT_NEAR(i->allowance, 0.5 * 0.01 / std::sqrt(3.0), 1e-15);
}

TEST(TetrahedronIntersection, NoOverlapCases) {
  struct Case {
    const char* name;
    Tetrahedron first;
    Tetrahedron second;
  };
  // The mirror image of the unit tetrahedron through its slanted face, with the
  // corner order that keeps it validly oriented.
  const Tetrahedron across{{Vector3{2.0 / 3, 2.0 / 3, 2.0 / 3}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}};
  const Case cases[] = {
      {"disjoint", unit, moved(unit, {3, 0, 0})},
      {"sharing a face from opposite sides", unit, across},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(TetrahedronIntersection::between(c.first, c.second).has_value()) << c.name;
    EXPECT_FALSE(tetrahedrons_overlap(c.first, c.second)) << c.name;
  }
  ASSERT_LT(across.orientation_value(), -1e-9);
  EXPECT_FALSE(clipped_faces(unit, moved(unit, {3, 0, 0}), 1e-12).has_value());
  EXPECT_FALSE(clipped_faces(unit, scaled_about(unit, {0.25, 0.25, 0.25}, 0.2), 1e-12).has_value());
}

// A tetrahedron wholly inside another overlaps by all of itself, and leaves
// through the nearest face it may exit by: (0.25, 0.25, 0.25) lies 0.25 from
// the three axis planes and 0.25/√3 from the slanted face x + y + z = 1.
TEST(TetrahedronIntersection, ContainedTetrahedron) {
  const Tetrahedron small = scaled_about(unit, {0.25, 0.25, 0.25}, 0.2);
  const double r3 = 1.0 / std::sqrt(3.0);
  struct Case {
    const char* name;
    ExitFaces exits;  // first (small), second (unit)
    Vector3 normal;   // of between(small, unit)
    double depth;     // of the farthest small corner behind the exit face
  };
  const Case cases[] = {
      {"any face: the slanted one", kAnyExit, {r3, r3, r3}, 0.4 * r3},
      {"only y = 0 (face 3) on the surface", {0u, 1u << 3}, {0, -1, 0}, 0.4},
      {"the outer one's mask decides", {1u << 3, 1u << 1}, {-1, 0, 0}, 0.4},
  };
  for (const Case& c : cases) {
    const auto inner_first = TetrahedronIntersection::between(small, unit, c.exits);
    const auto outer_first = TetrahedronIntersection::between(unit, small, {c.exits[1], c.exits[0]});
    ASSERT_TRUE(inner_first && outer_first) << c.name;
    for (const auto& i : {*inner_first, *outer_first}) {
      EXPECT_NEAR(i.volume, 0.008 / 6.0, 1e-15) << c.name;
      expect_near(i.centroid, {0.25, 0.25, 0.25}, 1e-15, c.name);
      EXPECT_NEAR(i.depth, c.depth, 1e-14) << c.name;
    }
    expect_near(inner_first->normal, c.normal, 1e-14, c.name);
    expect_near(outer_first->normal, -c.normal, 1e-14, c.name);
  }
  // The yes/no form keeps answering for overlapping surfaces only.
  EXPECT_FALSE(tetrahedrons_overlap(small, unit));
}

// Coincident faces lie in each other's tolerance band, so every face of both
// survives whole; the overlap's boundary holds each once, and the area vector
// cancels.
TEST(TetrahedronIntersection, TetrahedronAgainstItself) {
  const auto faces = clipped_faces(unit, unit, 1e-12);
  ASSERT_TRUE(faces.has_value());
  for (const ClipPolygon& face : *faces) EXPECT_EQ(face.count, 3u);

  const auto i = TetrahedronIntersection::between(unit, unit);
  ASSERT_TRUE(i.has_value());
  EXPECT_NEAR(i->volume, 1.0 / 6.0, 1e-15);
  expect_near(i->centroid, {0.25, 0.25, 0.25}, 1e-15, "centroid");
  EXPECT_EQ(i->normal, (Vector3{0, 0, 0}));
  EXPECT_EQ(i->depth, 0.0);
  EXPECT_EQ(i->allowance, 0.0);
  EXPECT_FALSE(tetrahedrons_overlap(unit, unit));
}

// Faces of both tetrahedra in one plane, with both tetrahedra on the same side
// (a piece sunk into an element up to a shared face plane): the face bounds
// the overlap once, in either order.
TEST(TetrahedronIntersection, AFacePlaneSharedFromTheSameSideBoundsTheOverlapOnce) {
  struct Case {
    const char* name;
    Tetrahedron other;
    double volume;
    Vector3 centroid;
  };
  const double shrunk = 0.7 * 0.7 * 0.7;
  const Case cases[] = {
      // Corner at (0.2, 0, 0.1): the overlap is the unit one shrunk to 0.7.
      {"moved along the plane y = 0", moved(unit, {0.2, 0.0, 0.1}), shrunk / 6.0, {0.375, 0.175, 0.275}},
      {"half size, inside, on the plane y = 0", moved(scaled_about(unit, {0, 0, 0}, 0.5), {0.1, 0.0, 0.1}),
       0.125 / 6.0, {0.225, 0.125, 0.225}},
      {"half size, inside, in the corner", scaled_about(unit, {0, 0, 0}, 0.5), 0.125 / 6.0, {0.125, 0.125, 0.125}},
  };
  for (const Case& c : cases) {
    ASSERT_LT(c.other.orientation_value(), -1e-12) << c.name;
    for (const auto& i : {TetrahedronIntersection::between(unit, c.other),
                          TetrahedronIntersection::between(c.other, unit)}) {
      ASSERT_TRUE(i.has_value()) << c.name;
      EXPECT_NEAR(i->volume, c.volume, 1e-15) << c.name;
      expect_near(i->centroid, c.centroid, 1e-14, c.name);
    }
  }
}

TEST(TetrahedronIntersection, InvertedTetrahedraNeverOverlapInTheYesNoForm) {
  const Tetrahedron inverted{{unit[0], unit[2], unit[1], unit[3]}};
  ASSERT_GT(inverted.orientation_value(), 0.0);
  EXPECT_FALSE(tetrahedrons_overlap(inverted, moved(inverted, {0.2, 0.1, 0.1})));
}

TEST(TetrahedronIntersection, FanSumsNeedANonEmptyPolygon) {
  EXPECT_FALSE(FanSums::over(ClippedFaces{}, ClippedFaces{}).has_value());
}

// The overlap of a unit tetrahedron with a thin slab-like shift: the fan sums
// alone must give a volume that does not depend on which polygon the fans
// start from.
TEST(TetrahedronIntersection, VolumeAgreesWithTheSwappedOrder) {
  const Tetrahedron shapes[] = {
      moved(unit, {0.1, 0.05, -0.02}),
      moved(scaled_about(unit, {0.2, 0.2, 0.2}, 0.7), {0.05, 0.1, 0.0}),
      Tetrahedron{{Vector3{0.1, 0.1, 0.1}, Vector3{0.9, 0.2, 0.1}, Vector3{0.2, 0.1, 0.8}, Vector3{0.3, 0.7, 0.2}}},
  };
  for (const Tetrahedron& other : shapes) {
    ASSERT_LT(other.orientation_value(), -1e-9);
    const auto ab = TetrahedronIntersection::between(unit, other);
    const auto ba = TetrahedronIntersection::between(other, unit);
    ASSERT_TRUE(ab && ba);
    EXPECT_NEAR(ab->volume, ba->volume, 1e-14);
    expect_near(ab->centroid, ba->centroid, 1e-13, "centroid");
    expect_near(ab->normal, -ba->normal, 1e-13, "normal");
    EXPECT_LE(ab->volume, std::fmin(unit.volume(), other.volume()) + 1e-15);
  }
}

}  // namespace
}  // namespace vossic::collision::tetrahedron_intersection
