/*
 * Checks the tests a new or moved face must pass before the cage accepts it: size and shape, empty
 * circumspheres, no crossing with the front and enough distance from the input. Most cases start
 * from a single seed face above a flat square, so distances and radii can be worked out by hand.
 * Where an operation may be refused, the tests also require that the front is left as it was. Each
 * case gets its own cage growth wherever the checks could change it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cage_growth_fixture.hpp"

namespace vossic::tools::autocage {
namespace {

// A cage growth over the input square z = 0 whose seed face lies at z = 0.5,
// facing +z: s0 = (0, 0), s1 = (0.3, 0), s2 = (0, 0.3). Its edge s0 → s1 is
// open; a face across it is (s1, s0, apex) with the apex at y < 0.
struct SeedCase {
  // Must stay above cage_growth, whose initialiser uses it.
  InputSurface surface = square_surface();
  CageGrowth cage_growth{surface, Triangle{{{0, 0, 0.5}, {0.3, 0, 0.5}, {0, 0.3, 0.5}}}, area_for_edge(0.5), 0.1};

  // A face of radius 1 about (0.15, −0.05, −0.3) in the plane z = −0.3,
  // facing +z (or −z when turned).
  void add_wide_face(bool turned) {
    // The corners sit at 0, 120 and 240 degrees around this centre at distance 1, so the centre is
    // also that of the circumsphere. The apex (0.15, −0.05, 0.57) is 0.87 above it and therefore
    // inside.
    const Vector3 c{0.15, -0.05, -0.3};
    const std::size_t v0 = cage_growth.front.add_vertex(c + Vector3{1, 0, 0});
    const std::size_t v1 = cage_growth.front.add_vertex(c + Vector3{-0.5, 0.8660254037844386, 0});
    const std::size_t v2 = cage_growth.front.add_vertex(c + Vector3{-0.5, -0.8660254037844386, 0});
    // Swapping the last two corners reverses the winding and with it the normal, while the
    // circumsphere stays the same.
    const auto e = turned ? cage_growth.add_seed(v0, v2, v1) : cage_growth.add_seed(v0, v1, v2);
    cage_growth.front.add_face(e);
  }
};

// The apex at y = −2 gives a circumradius of 4.0225 / 4, about 1.006, against a limit of 0.5. The
// one at y = −0.25 gives 0.17. The apex (0.15, −0.05, 0.57) is 0.2119 from the seed's
// circumcentre, just inside its radius of 0.2121, yet is accepted because the edge's own face does
// not count. The degenerate apex lies on the line through s0 and s1.
TEST(Validate, Cases) {
  const double nan = std::nan("");
  enum class Wide { None, Facing, Turned };
  struct Case {
    const char* name;
    Vector3 apex;
    bool strict;
    Wide wide;
    bool valid;
  } cases[] = {
      {"a small face across the edge", {0.15, -0.25, 0.5}, true, Wide::None, true},
      {"circumradius above L under strict checks", {0.15, -2, 0.5}, true, Wide::None, false},
      {"circumradius above L without strict checks", {0.15, -2, 0.5}, false, Wide::None, true},
      {"inside the edge's own face's circumsphere", {0.15, -0.05, 0.57}, true, Wide::None, true},
      {"inside a facing face's circumsphere", {0.15, -0.05, 0.57}, true, Wide::Facing, false},
      {"inside a turned face's circumsphere", {0.15, -0.05, 0.57}, true, Wide::Turned, true},
      {"a NaN apex", {0.15, nan, 0.5}, false, Wide::None, false},
      {"an infinite apex", {0.15, -INFINITY, 0.5}, false, Wide::None, false},
      {"a degenerate triangle", {0.6, 0, 0.5}, false, Wide::None, false},
  };
  for (const Case& c : cases) {
    SeedCase s;
    s.cage_growth.strict_checks = c.strict;
    // Added before validate, which has to find the face on the front.
    if (c.wide != Wide::None) s.add_wide_face(c.wide == Wide::Turned);
    EXPECT_EQ(s.cage_growth.validate(0, 1, {c.apex, std::nullopt}, false), c.valid) << c.name;
  }
}

// An empty id marks a corner that is not a vertex of the front. The first two cases have the same
// geometry, so the ids alone decide whether contact along the edge counts as a crossing. The
// piercing triangle has a side that passes z = 0.5 at (0.075, 0.05), inside the seed.
TEST(SelfIntersects, SharedCornersAreNotCrossings) {
  struct Case {
    const char* name;
    Triangle triangle;
    VertexIds ids;
    bool crosses;
  } cases[] = {
      {"folded across the seed's edge, sharing it", {{{0.3, 0, 0.5}, {0, 0, 0.5}, {0.15, -0.2, 0.3}}}, {{1, 0, {}}},
       false},
      {"the same triangle not known to share the edge", {{{0.3, 0, 0.5}, {0, 0, 0.5}, {0.15, -0.2, 0.3}}},
       {{{}, {}, {}}}, true},
      {"rising from the shared edge", {{{0.3, 0, 0.5}, {0, 0, 0.5}, {0.05, 0.1, 0.8}}}, {{1, 0, {}}}, false},
      {"piercing the face", {{{0.05, 0.05, 0.3}, {0.1, 0.05, 0.7}, {0.05, 0.1, 0.7}}}, {{{}, {}, {}}}, true},
      {"the face itself", {{{0, 0, 0.5}, {0.3, 0, 0.5}, {0, 0.3, 0.5}}}, {{0, 1, 2}}, false},
  };
  for (const Case& c : cases) {
    SeedCase s;
    EXPECT_EQ(s.cage_growth.self_intersects(c.triangle, c.ids), c.crosses) << c.name;
  }
}

TEST(SphereHoldsFacingVertex, WideSpheresAnswerAsNarrowOnes) {
  // Small faces give the front's grids many cells, so a sphere of radius
  // 1000 spans far more of them than the front has vertices.
  const InputSurface surface = square_surface();
  CageGrowth cage_growth{surface, Triangle{{{0, 0, 0.5}, {0.3, 0, 0.5}, {0, 0.3, 0.5}}}, area_for_edge(0.01), 0.001};
  ASSERT_GT(cage_growth.front.vertex_grid.cells_per_axis(), 3u);
  const Vector3 up{0, 0, 1};
  // Directly over s2, so s2 is exactly 1000 away while s0 is slightly farther. A radius of 1000
  // must count s2 as held, and 999.99 falls 0.01 short of it.
  const Vector3 high{0, 0.3, 1000.5};  // 1000 above the seed's corner s2 = (0, 0.3, 0.5)
  struct Case {
    const char* name;
    Vector3 centre;
    Vector3 normal;
    double radius_squared;
    bool holds;
  } cases[] = {
      {"a small sphere at s2", {0.01, 0.3, 0.5}, up, 0.001, true},
      {"a small sphere beside s2", {0.1, 0.3, 0.5}, up, 0.001, false},
      {"a wide sphere reaching s2", high, up, 1000.0 * 1000.0, true},
      {"a wide sphere stopping short of s2", high, up, 999.99 * 999.99, false},
      {"a wide sphere reaching s2 from the side it does not face", high, -up, 1000.0 * 1000.0, false},
  };
  // The small spheres have a radius of about 0.032, so a centre 0.01 from s2 holds it and one 0.1
  // away does not.
  for (const Case& c : cases) {
    EXPECT_EQ(cage_growth.sphere_holds_facing_vertex(c.centre, c.normal, {0, 1, 1}, {}, c.radius_squared), c.holds)
        << c.name;
  }
}

// A target at z = 0.05 is closer to the input than the 0.1 given to the cage growth. Only the
// checked move is refused for it; the unchecked one goes exactly to the target.
TEST(MoveVertex, CheckedMoveIntoTheGapIsUndone) {
  struct Case {
    const char* name;
    Vector3 target;
    bool checked;
    bool moves;
  } cases[] = {
      {"checked, into the gap", {0, 0, 0.05}, true, false},
      {"unchecked, into the gap", {0, 0, 0.05}, false, true},
      {"checked, staying clear", {0, 0, 0.6}, true, true},
  };
  for (const Case& c : cases) {
    SeedCase s;
    const Vector3 before = s.cage_growth.front.vertices[0].position;
    const Vector3 normal_before = s.cage_growth.front.faces[0].normal;
    EXPECT_EQ(s.cage_growth.move_vertex(0, c.target, c.checked), c.moves) << c.name;
    const Vector3 now = s.cage_growth.front.vertices[0].position;
    if (c.moves) {
      EXPECT_EQ(now, c.target) << c.name;
    } else {
      // Compared as bytes because == takes 0.0 and −0.0 as equal. Undoing must restore the stored
      // values, including the normal that was recomputed for the move.
      EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0) << c.name;
      EXPECT_EQ(std::memcmp(&s.cage_growth.front.faces[0].normal, &normal_before, sizeof normal_before), 0) << c.name;
    }
    // Holds for the refused move too.
    EXPECT_EQ(s.cage_growth.candidates.size(), 2u) << c.name;  // refreshed around the moved faces
  }
}

TEST(ApexCheck, RefusesASwingOfMoreThanThirtyDegrees) {
  // The seed's third corner dips towards (or through) the input; swinging it
  // about the edge s0 s1 clears the gap after about 28° from z = 0.02, after
  // about 51° from z = −0.2.
  struct Case {
    const char* name;
    double corner_z;
    bool passes;
  } cases[] = {
      {"a swing of about 28 degrees", 0.02, true},
      {"a swing of about 51 degrees", -0.2, false},
  };
  for (const Case& c : cases) {
    const InputSurface surface = square_surface();
    CageGrowth cage_growth(surface, Triangle{{{-0.2, 0, 0.5}, {0.2, 0, 0.5}, {0, 0.05, c.corner_z}}}, area_for_edge(0.5), 0.1);
    gather_all(cage_growth);
    const Vector3 before = cage_growth.front.vertices[2].position;
    EXPECT_EQ(cage_growth.apex_check(0, 1, 2, 0), c.passes) << c.name;
    const Vector3 after = cage_growth.front.vertices[2].position;
    if (c.passes) {
      EXPECT_GT(after.z, 0.1) << c.name;
      EXPECT_FALSE(cage_growth.violates_gap(cage_growth.front.face_corners(0))) << c.name;
    } else {
      // A refused swing leaves the corner at its old position, not part of the way.
      EXPECT_EQ(after, before) << c.name;
    }
  }
}

}  // namespace
}  // namespace vossic::tools::autocage
