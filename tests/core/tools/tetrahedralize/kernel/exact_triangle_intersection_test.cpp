#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/geometry/exact_orientation.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/exact_triangle_intersection.hpp"

namespace vossic::tools::tetrahedralize::exact_triangle_intersection {
namespace {

Triangle placed(const Triangle& t, double scale, const Vector3& offset) {
  return {t[0] * scale + offset, t[1] * scale + offset, t[2] * scale + offset};
}

// The answer, asked both ways round: the order of the pair must not matter.
void expect_crossing(const Triangle& first, const Corners& first_corners, const Triangle& second,
                     const Corners& second_corners, bool crosses, const char* name, double scale, double offset) {
  EXPECT_EQ(triangles_cross(first, first_corners, second, second_corners), crosses)
      << name << " at scale " << scale << " offset " << offset;
  EXPECT_EQ(triangles_cross(second, second_corners, first, first_corners), crosses)
      << name << " swapped, at scale " << scale << " offset " << offset;
}

// Pairs of triangles with their point numbers, judged at a tiny scale, far
// from the origin and at unit size: the answer must not depend on either.
TEST(TrianglesCross, TouchingAndCrossingAreSeenAtAnyScaleAndOffset) {
  const Triangle flat{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  struct Case {
    const char* name;
    Triangle first;
    Corners first_corners;
    Triangle second;
    Corners second_corners;
    bool crosses;
  } cases[] = {
      {"apart", flat, {0, 1, 2}, {{{0.2, 0.2, 0.5}, {0.6, 0.2, 0.5}, {0.2, 0.6, 1}}}, {3, 4, 5}, false},
      {"pierced", flat, {0, 1, 2}, {{{0.2, 0.2, -0.5}, {0.3, 0.2, 0.5}, {0.2, 0.3, 0.5}}}, {3, 4, 5}, true},
      {"a corner resting on the face", flat, {0, 1, 2}, {{{0.25, 0.25, 0}, {0.5, 0.25, 1}, {0.25, 0.5, 1}}}, {3, 4, 5},
       true},
      {"a corner resting on the edge", flat, {0, 1, 2}, {{{0.5, 0, 0}, {0.5, -0.5, 1}, {0.5, 0.5, 1}}}, {3, 4, 5},
       true},
      {"a corner just above the face", flat, {0, 1, 2}, {{{0.25, 0.25, 0x1p-40}, {0.5, 0.25, 1}, {0.25, 0.5, 1}}},
       {3, 4, 5}, false},
      {"the same corner position, other numbers", flat, {0, 1, 2}, {{{0, 0, 0}, {-1, 0, 0}, {0, -1, 1}}}, {3, 4, 5},
       true},
      {"coplanar, overlapping", flat, {0, 1, 2}, {{{0.2, 0.2, 0}, {2, 0.2, 0}, {0.2, 2, 0}}}, {3, 4, 5}, true},
      {"one common corner, apart", flat, {0, 1, 2}, {{{0, 0, 0}, {-1, 0, 0}, {0, -1, 1}}}, {0, 3, 4}, false},
      {"one common corner, through the face", flat, {0, 1, 2}, {{{0, 0, 0}, {0.5, 0.2, -1}, {0.2, 0.5, 1}}}, {0, 3, 4},
       true},
      {"one common corner, folded into its plane", flat, {0, 1, 2}, {{{0, 0, 0}, {0.5, 0.1, 0}, {0.1, 0.5, 0}}},
       {0, 3, 4}, true},
      {"common edge, bent", flat, {0, 1, 2}, {{{0, 0, 0}, {0, 1, 0}, {-1, 0.5, 0.5}}}, {0, 2, 3}, false},
      {"common edge, flat", flat, {0, 1, 2}, {{{0, 0, 0}, {0, 1, 0}, {-1, 0.5, 0}}}, {0, 2, 3}, false},
      {"common edge, folded onto each other", flat, {0, 1, 2}, {{{0, 0, 0}, {0, 1, 0}, {0.3, 0.3, 0}}}, {0, 2, 3},
       true},
  };
  for (const double scale : {1.0, 1e-12, 1e3}) {
    for (const Vector3& offset : {Vector3{}, Vector3{0.5, 0.5, 0.5}, Vector3{1e-3, 1e-7, 1e-9}}) {
      for (const Case& c : cases) {
        const Triangle first = placed(c.first, scale, offset);
        const Triangle second = placed(c.second, scale, offset);
        // The offset rounds the 2^-40 gap away at tiny scales; only unrounded
        // placements keep it.
        const bool kept = second[0] - offset == c.second[0] * scale && first[0] - offset == c.first[0] * scale;
        if (std::string(c.name) == "a corner just above the face" && !kept) continue;
        expect_crossing(first, c.first_corners, second, c.second_corners, c.crosses, c.name, scale, offset.x);
      }
    }
  }
}

// A triangle judged against the face (0, 1, 2) of the tilted plane z = x + y.
struct TiltedCase {
  const char* name;
  Triangle second;
  Corners second_corners;
  bool crosses;
};

// Each case with the face, both placed at every scale and offset that keeps
// the tilted plane exact (powers of two).
template <std::size_t N, typename Check>
void for_each_tilted_placement(const TiltedCase (&cases)[N], Check check) {
  const Triangle tilted{{{0, 0, 0}, {1, 0, 1}, {0, 1, 1}}};
  for (const double scale : {1.0, 0x1p-40, 0x1p20}) {
    for (const Vector3& offset : {Vector3{}, Vector3{0.5, -0.25, 0.5}}) {
      for (const TiltedCase& c : cases) {
        check(placed(tilted, scale, offset), placed(c.second, scale, offset), c, scale, offset.x);
      }
    }
  }
}

// Triangles of one tilted plane (z = x + y, no axis-aligned shortcut), where
// every side test of the other's plane is an exact zero: apart, touching and
// overlapping around a common corner or none. Scales and offsets are powers
// of two, so the triangles stay exactly in one plane.
TEST(TrianglesCross, TrianglesOfOneFlatRegion) {
  const TiltedCase cases[] = {
      {"one common corner, beside", {{{0, 0, 0}, {-1, 0, -1}, {0, -1, -1}}}, {0, 3, 4}, false},
      {"one common corner, in the next sector", {{{0, 0, 0}, {-0.5, 1, 0.5}, {-1, 0.5, -0.5}}}, {0, 3, 4}, false},
      {"one common corner, along an edge", {{{0, 0, 0}, {0.5, 0, 0.5}, {0.25, -1, -0.75}}}, {0, 3, 4}, true},
      {"one common corner, overlapping", {{{0, 0, 0}, {0.5, 0.125, 0.625}, {0.125, 0.5, 0.625}}}, {0, 3, 4}, true},
      {"one common corner, touching the far edge", {{{0, 0, 0}, {0.5, 0.5, 1}, {1, 2, 3}}}, {0, 3, 4}, true},
      {"apart", {{{2, 2, 4}, {3, 2, 5}, {2, 3, 5}}}, {3, 4, 5}, false},
      {"touching at a point", {{{0.5, 0.5, 1}, {1, 1, 2}, {0.5, 1.5, 2}}}, {3, 4, 5}, true},
      {"overlapping", {{{0.25, 0.25, 0.5}, {2, 0.25, 2.25}, {0.25, 2, 2.25}}}, {3, 4, 5}, true},
  };
  for_each_tilted_placement(cases, [](const Triangle& first, const Triangle& second, const TiltedCase& c, double scale,
                                     double offset) {
    expect_crossing(first, {0, 1, 2}, second, c.second_corners, c.crosses, c.name, scale, offset);
  });
}

// The crossing decided from the public segment test alone, whose side tests
// are the plain exact orientations: with no common corner, two triangles
// meet exactly when an edge of one meets the other; with one, beyond it
// exactly when the edge facing it of one meets the other; with a common
// edge, when they lie in one plane with their third corners on one side of
// it.
bool crossing_by_segments(const Triangle& first, const Corners& first_corners, const Triangle& second,
                          const Corners& second_corners) {
  std::array<int, 3> shared{-1, -1, -1};
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (first_corners[i] == second_corners[j]) {
        shared[i] = j;
        ++count;
      }
    }
  }
  const auto edge_meets = [](const Triangle& edges, int i, const Triangle& other) {
    return segment_meets_triangle(edges[i], edges[(i + 1) % 3], other);
  };
  if (count == 3) return false;
  if (count == 0) {
    for (int i = 0; i < 3; ++i) {
      if (edge_meets(first, i, second) || edge_meets(second, i, first)) return true;
    }
    return false;
  }
  if (count == 1) {
    int i = 0;
    while (shared[i] < 0) ++i;
    return edge_meets(first, (i + 1) % 3, second) || edge_meets(second, (shared[i] + 1) % 3, first);
  }
  int a = 0;
  while (shared[a] >= 0) ++a;
  int b = 0;
  while (b == shared[0] || b == shared[1] || b == shared[2]) ++b;
  const Vector3& u = first[(a + 1) % 3];
  const Vector3& w = first[(a + 2) % 3];
  if (geometry::exact_orientation::orientation_sign(u, w, first[a], second[b]) != 0) return false;
  // In one plane: a point off it tells the sides of the line through u, w.
  const Vector3 off = u + (w - u).cross(first[a] - u);
  return geometry::exact_orientation::orientation_sign(u, w, off, first[a]) ==
         geometry::exact_orientation::orientation_sign(u, w, off, second[b]);
}

// A triangle off a tilted plane (z = x + y) with one corner or one edge
// exactly on it, as a side wall meets a flat top face: they meet only if
// that corner or edge meets the face, or, around a common corner, if the
// corner on the plane lies in the face's angle there. The segment-built
// test agrees on every case.
TEST(TrianglesCross, ACornerOrAnEdgeOnTheOthersPlane) {
  const TiltedCase cases[] = {
      {"a corner on the plane, inside the face", {{{0.25, 0.25, 0.5}, {0.25, 0.25, 2}, {0.5, 0.25, 2}}}, {3, 4, 5}, true},
      {"a corner on the plane, on the face's edge", {{{0.5, 0.5, 1}, {0.5, 0.5, 3}, {1, 0.5, 3}}}, {3, 4, 5}, true},
      {"a corner on the plane, beside the face", {{{1, 1, 2}, {1, 1, 4}, {1.5, 1, 4}}}, {3, 4, 5}, false},
      {"an edge on the plane, across the face", {{{0.25, -0.5, -0.25}, {0.25, 1.5, 1.75}, {0.25, 0.5, 3}}},
       {3, 4, 5}, true},
      {"an edge on the plane, ending on the face's edge", {{{-0.5, 0.25, -0.25}, {0, 0.25, 0.25}, {-0.25, 0.25, 3}}},
       {3, 4, 5}, true},
      {"an edge on the plane, beside the face", {{{-0.5, 0, -0.5}, {-0.5, 1, 0.5}, {-0.5, 0.5, 3}}}, {3, 4, 5},
       false},
      {"one common corner, the other on the plane in the angle", {{{0, 0, 0}, {0.25, 0.25, 0.5}, {0, 0, 2}}},
       {0, 3, 4}, true},
      {"one common corner, the other on the plane past the far edge", {{{0, 0, 0}, {2, 1, 3}, {0, 0, 2}}}, {0, 3, 4},
       true},
      {"one common corner, the other on the plane along an edge", {{{0, 0, 0}, {2, 0, 2}, {0, 0.5, 3}}}, {0, 3, 4},
       true},
      {"one common corner, the other on the plane outside the angle", {{{0, 0, 0}, {-0.25, 0.5, 0.25}, {0, 0, 2}}},
       {0, 3, 4}, false},
      {"one common corner, the other on the plane opposite the angle",
       {{{0, 0, 0}, {-0.25, -0.25, -0.5}, {0, 0, 2}}}, {0, 3, 4}, false},
  };
  for_each_tilted_placement(cases, [](const Triangle& first, const Triangle& second, const TiltedCase& c, double scale,
                                     double offset) {
    expect_crossing(first, {0, 1, 2}, second, c.second_corners, c.crosses, c.name, scale, offset);
    EXPECT_EQ(crossing_by_segments(first, {0, 1, 2}, second, c.second_corners), c.crosses) << c.name;
  });
}

// Neighbouring triangles of a tilted plane (exact coplanarity without an
// axis-aligned shortcut), some corners lifted off it by one unit in the last
// place, with shared corners and edges, slivers, needles and folds: the
// prepared test, the plain one and the segment-built one agree, both ways
// round. The corners come from a fixed generator, so a failure repeats.
TEST(TrianglesCross, PreparedTrianglesAgreeWithTheSegmentTests) {
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  const auto next = [&state](int range) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(range));
  };
  // A small lattice on z = x + 2y, every coordinate exact; a lifted point
  // moves one unit in the last place up in z.
  const double scale = 0.125;
  const auto lattice = [](std::uint32_t k) {
    return std::array<int, 2>{static_cast<int>(k % 5), static_cast<int>(k / 5 % 5)};
  };
  const auto point = [&](std::uint32_t k) {
    const auto [x, y] = lattice(k);
    const Vector3 p{x * scale + 1.0, y * scale - 0.5, (x + 2 * y) * scale + 0.25};
    return k >= 25 ? Vector3{p.x, p.y, std::nextafter(p.z, 10.0)} : p;
  };
  // Corners on one lattice line make no triangle.
  const auto collinear = [&](const Corners& c) {
    const auto p = lattice(c[0]);
    const auto q = lattice(c[1]);
    const auto r = lattice(c[2]);
    return (q[0] - p[0]) * (r[1] - p[1]) == (q[1] - p[1]) * (r[0] - p[0]);
  };
  int crossings = 0;
  // One memo through all rounds: every point keeps its number.
  OrientationMemo memo;
  for (int round = 0; round < 4000; ++round) {
    // Point numbers 0 – 29: 25 on the plane, 5 lifted copies of some of them.
    Corners first_corners{};
    Corners second_corners{};
    for (std::uint32_t& c : first_corners) c = static_cast<std::uint32_t>(next(round % 2 == 0 ? 25 : 30));
    for (std::uint32_t& c : second_corners) c = static_cast<std::uint32_t>(next(round % 2 == 0 ? 25 : 30));
    // Share a corner or an edge often.
    if (round % 3 == 0) second_corners[next(3)] = first_corners[next(3)];
    if (round % 5 == 0) {
      second_corners[0] = first_corners[1];
      second_corners[1] = first_corners[0];
    }
    const auto distinct = [](const Corners& c) { return c[0] != c[1] && c[1] != c[2] && c[0] != c[2]; };
    if (!distinct(first_corners) || !distinct(second_corners)) continue;
    if (collinear(first_corners) || collinear(second_corners)) continue;
    const Triangle first{point(first_corners[0]), point(first_corners[1]), point(first_corners[2])};
    const Triangle second{point(second_corners[0]), point(second_corners[1]), point(second_corners[2])};
    // A lifted point sits where its plane twin is: a common point under
    // other numbers, which the segment-built test does not model.
    bool twins = false;
    for (const std::uint32_t f : first_corners) {
      for (const std::uint32_t g : second_corners) twins = twins || (f != g && f % 25 == g % 25);
    }
    if (twins) continue;
    const bool expected = crossing_by_segments(first, first_corners, second, second_corners);
    crossings += expected ? 1 : 0;
    EXPECT_EQ(triangles_cross(first, first_corners, second, second_corners), expected) << "round " << round;
    EXPECT_EQ(triangles_cross(prepared(second, second_corners), prepared(first, first_corners)), expected)
        << "round " << round << " swapped";
    EXPECT_EQ(triangles_cross(prepared(first, first_corners), prepared(second, second_corners), memo), expected)
        << "round " << round << " with the memo";
    EXPECT_EQ(triangles_cross(prepared(second, second_corners), prepared(first, first_corners), memo), expected)
        << "round " << round << " with the memo, swapped";
    // Turned the other way round, from either corner, it is the same
    // triangle: a face two tetrahedra share is judged once for both.
    for (const std::array<int, 3> order : {std::array<int, 3>{0, 2, 1}, std::array<int, 3>{1, 0, 2}}) {
      const Corners turned{first_corners[order[0]], first_corners[order[1]], first_corners[order[2]]};
      EXPECT_EQ(triangles_cross(prepared({first[order[0]], first[order[1]], first[order[2]]}, turned),
                                prepared(second, second_corners)),
                expected)
          << "round " << round << " turned";
    }
  }
  // Both answers are well represented.
  EXPECT_GT(crossings, 100);
}

// The rounded plane test clears only pairs whose corners off the plane's
// triangle lie strictly on one side of it; shared corners do not count, and
// a corner on the plane (or too close to tell) clears nothing.
TEST(ClearOfPlane, ClearsOnlyCornersStrictlyOnOneSide) {
  const Triangle flat{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  const PreparedTriangle plane = prepared(flat, {0, 1, 2});
  struct Case {
    const char* name;
    Triangle other;
    Corners corners;
    bool clear;
  } cases[] = {
      {"all above", {{{0.2, 0.2, 0.5}, {0.6, 0.2, 0.5}, {0.2, 0.6, 1}}}, {3, 4, 5}, true},
      {"all below, beyond the triangle", {{{5, 5, -1}, {6, 5, -2}, {5, 6, -1}}}, {3, 4, 5}, true},
      {"one corner on the plane", {{{0.25, 0.25, 0}, {0.5, 0.25, 1}, {0.25, 0.5, 1}}}, {3, 4, 5}, false},
      {"a corner 2^-60 above the plane, exact when rounded", {{{0.25, 0.25, 0x1p-60}, {0.5, 0.25, 1}, {0.25, 0.5, 1}}},
       {3, 4, 5}, true},
      {"straddling", {{{0.2, 0.2, -0.5}, {0.3, 0.2, 0.5}, {0.2, 0.3, 0.5}}}, {3, 4, 5}, false},
      {"a shared corner, the others above", {{{0, 0, 0}, {0.5, 0.1, 1}, {0.1, 0.5, 1}}}, {0, 3, 4}, true},
      {"a shared edge, the third corner below", {{{0, 0, 0}, {1, 0, 0}, {0.5, 0.5, -1}}}, {0, 1, 3}, true},
      {"a shared edge, the third corner in the plane", {{{0, 0, 0}, {1, 0, 0}, {0.5, -0.5, 0}}}, {0, 1, 3}, false},
      {"the same triangle", flat, {0, 1, 2}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clear_of_plane(plane, c.other, c.corners), c.clear) << c.name;
    if (c.clear) {
      EXPECT_FALSE(triangles_cross(flat, {0, 1, 2}, c.other, c.corners)) << c.name;
    }
  }
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::exact_triangle_intersection
