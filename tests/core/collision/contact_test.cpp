#include "core/collision/contact.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/collision/tetrahedron_intersection.hpp"

namespace vossic::collision::contact {
namespace {

const Tetrahedron unit{{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 1, 0}}};
const std::array<Vector3, 4> at_rest{};

Tetrahedron moved(const Tetrahedron& t, const Vector3& offset) {
  return {{t[0] + offset, t[1] + offset, t[2] + offset, t[3] + offset}};
}

std::array<Vector3, 4> all(const Vector3& v) { return {v, v, v, v}; }

// The worked overlap: volume 0.036, normal −(1, 1, 1)/√3, depth 0.2·√3,
// allowance 0.02.
const Tetrahedron shifted = moved(unit, {0.2, 0.1, 0.1});
const Vector3 worked_normal = Vector3{-1, -1, -1} / std::sqrt(3.0);

Contact fresh(bool glue = false) { return Contact::create(TetrahedronIndex{7}, TetrahedronIndex{3}, glue); }

TEST(Contact, NewContactState) {
  const Contact c = fresh(true);
  EXPECT_EQ(c.tetrahedrons, (TetrahedronPair{TetrahedronIndex{3}, TetrahedronIndex{7}}));
  EXPECT_EQ(c.flags, GLUE);
  EXPECT_EQ(c.last_seen, 0);
  EXPECT_EQ(c.updated, -99);
  EXPECT_EQ(c.volume, 0.0);
  EXPECT_EQ(fresh().flags, 0u);
}

TEST(Contact, FirstUpdateOfOverlappingTetrahedra) {
  Contact c = fresh();
  ASSERT_TRUE(c.update(unit, shifted, at_rest, at_rest, 12, false));
  EXPECT_NEAR(c.volume, 0.036, 1e-14);
  EXPECT_NEAR(c.normal.dot(worked_normal), 1.0, 1e-14);
  EXPECT_NEAR(c.depth, 0.2 * std::sqrt(3.0) - 0.02, 1e-14);  // the allowance is not penetration
  EXPECT_EQ(c.normal_speed, 0.0);
  EXPECT_EQ(c.flags, STICK);  // at rest: friction may hold it; nothing was kept yet
  EXPECT_EQ(c.updated, 12);
  EXPECT_EQ(c.last_seen, 12);
  EXPECT_EQ(c.barycentric_first, unit.barycentric_coordinates(c.centroid).weights);
  EXPECT_EQ(c.barycentric_second, shifted.barycentric_coordinates(c.centroid).weights);
  EXPECT_EQ(c.previous_barycentric_first, c.barycentric_first);
  EXPECT_EQ(c.tangent, (Vector3{}));
  EXPECT_EQ(c.tangential_speed, 0.0);
}

TEST(Contact, GlueDepthKeepsTheAllowance) {
  Contact c = fresh(true);
  ASSERT_TRUE(c.update(unit, shifted, at_rest, at_rest, 1, false));
  EXPECT_NEAR(c.depth, 0.2 * std::sqrt(3.0), 1e-14);
  EXPECT_EQ(c.flags, GLUE | STICK);
}

TEST(Contact, DepthBelowTheAllowanceIsZero) {
  Contact c = fresh();
  ASSERT_TRUE(c.update(unit, moved(unit, {0, -0.99, 0}), at_rest, at_rest, 1, false));
  EXPECT_GT(c.volume, 0.0);
  EXPECT_EQ(c.depth, 0.0);
}

TEST(Contact, UpdateOfSeparatedTetrahedraOnlyClearsStickVolumeAndLoad) {
  for (bool keep_seen : {false, true}) {
    Contact c = fresh(true);
    ASSERT_TRUE(c.update(unit, shifted, all({0, 0, -0.1}), at_rest, 5, false));
    c.flags |= STICK_KEPT;
    c.glue_strength = 3.0;
    c.support_impulse = 0.4;
    Contact before = c;
    EXPECT_FALSE(c.update(unit, moved(unit, {4, 0, 0}), at_rest, at_rest, 9, keep_seen));
    EXPECT_EQ(c.flags, GLUE);
    EXPECT_EQ(c.volume, 0.0);
    EXPECT_EQ(c.support_impulse, 0.0);
    EXPECT_EQ(c.last_seen, keep_seen ? 9 : 5);
    before.flags = GLUE;
    before.volume = 0.0;
    before.support_impulse = 0.0;
    before.last_seen = c.last_seen;
    EXPECT_EQ(before, c) << "nothing else changes";
  }
}

TEST(Contact, CoincidentTetrahedraDoNotTouch) {
  Contact c = fresh();
  EXPECT_FALSE(c.update(unit, unit, at_rest, at_rest, 1, true));  // zero normal
  EXPECT_EQ(c.last_seen, 1);
}

// The cheap test may only say "cannot touch" where an update finds no touch.
TEST(Contact, MayTouchIsFalseOnlyWhereNoUpdateTouches) {
  // Face on face with the unit tetrahedron's face y = 0 (area 0.5), sunk `d`
  // into it: the overlap is 0.32·d in volume, and the bound 0.5·d.
  const auto below = [](double d) {
    return Tetrahedron{{Vector3{0.1, d, 0.1}, Vector3{0.1, d, 1.1}, Vector3{1.1, d, 0.1}, Vector3{0.1, d - 1.0, 0.1}}};
  };
  struct Case {
    const char* name;
    Tetrahedron second;
    bool may_touch;
  };
  const Case cases[] = {
      {"apart", moved(unit, {3, 0, 0}), false},
      {"face on face", below(0.0), false},
      {"bound a tenth of the least volume", below(2e-11), false},
      {"bound the least volume", below(2e-10), true},
      {"sunk well past it", below(1e-6), true},
      {"worked overlap", shifted, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(may_touch(unit, c.second), c.may_touch) << c.name;
    EXPECT_EQ(may_touch(c.second, unit), c.may_touch) << c.name;
    Contact contact = fresh();
    const bool touches = contact.update(unit, c.second, at_rest, at_rest, 3, true);
    if (!c.may_touch) {
      EXPECT_FALSE(touches) << c.name;
    }
  }
  Contact deep = fresh();
  EXPECT_TRUE(deep.update(unit, below(1e-6), at_rest, at_rest, 3, true));
}

TEST(Contact, StickingContactWhoseOldPointSeparatesLetsGo) {
  Contact c = fresh();
  ASSERT_TRUE(c.update(unit, shifted, at_rest, at_rest, 4, false));
  ASSERT_EQ(c.flags, STICK);
  const auto kept = c.barycentric_first;
  // The first body flies off along the normal (from the second into the first).
  EXPECT_TRUE(c.update(unit, shifted, all(worked_normal * 2.0), at_rest, 5, false));
  EXPECT_EQ(c.flags, 0u);
  EXPECT_NEAR(c.normal_speed, 2.0, 1e-13);
  EXPECT_EQ(c.updated, 4);
  EXPECT_EQ(c.last_seen, 5);
  EXPECT_EQ(c.barycentric_first, kept);
}

TEST(Contact, StickIsKeptAndTangentFollowsTheSliding) {
  Contact c = fresh();
  ASSERT_TRUE(c.update(unit, shifted, at_rest, at_rest, 4, false));
  c.stick_force = {1, 2, 3};
  // Sliding perpendicular to the normal.
  const Vector3 slide{1, -1, 0};
  ASSERT_TRUE(c.update(unit, shifted, all(slide), at_rest, 10, false));
  EXPECT_EQ(c.flags, STICK | STICK_KEPT);
  EXPECT_EQ(c.stick_force, (Vector3{1, 2, 3}));
  EXPECT_NEAR(c.normal_speed, 0.0, 1e-14);
  EXPECT_NEAR(c.tangential_speed, std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(c.tangent.dot(slide / std::sqrt(2.0)), 1.0, 1e-14);
}

TEST(Contact, FastSeparationOfTheMeansForbidsSticking) {
  Contact c = fresh();
  c.flags = 0;
  c.stick_force = {5, 5, 5};
  c.stick_scale = 2.0;
  // The first body spins: its mean separates at 0.3 along the normal while
  // its point at the overlap centroid (weights 0.15, 0.35, 0.25, 0.25) still
  // approaches.
  const std::array<Vector3, 4> spinning{worked_normal * 2.2, worked_normal * -1.0, Vector3{}, Vector3{}};
  ASSERT_TRUE(c.update(unit, shifted, spinning, at_rest, 3, false));
  EXPECT_LE(c.normal_speed, 0.0);
  EXPECT_EQ(c.flags, 0u);
  EXPECT_EQ(c.stick_force, (Vector3{}));  // not sticking at the start: the stick state resets
  EXPECT_EQ(c.stick_scale, 0.0);
}

// The drift of the contact point over the first body counts only when the
// contact was updated in the step just before.
TEST(Contact, DriftIsAddedOnlyRightAfterThePreviousUpdate) {
  struct Case {
    std::int32_t first_step;
    std::int32_t second_step;
    bool drift;
  };
  const Case cases[] = {
      {6, 7, true},
      {6, 8, false},
      {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), true},
  };
  const Tetrahedron first_moved = moved(unit, {0.0, 0.0, 0.05});
  for (const Case& k : cases) {
    Contact c = fresh();
    ASSERT_TRUE(c.update(unit, shifted, at_rest, at_rest, k.first_step, false));
    const auto previous = c.barycentric_first;
    ASSERT_TRUE(c.update(first_moved, shifted, at_rest, at_rest, k.second_step, false));
    const Vector3 carried = first_moved.point_at(BarycentricCoordinates{previous});
    const double expected = k.drift ? (c.centroid - carried).dot(c.normal) : 0.0;
    EXPECT_NE((c.centroid - carried).dot(c.normal), 0.0);
    EXPECT_NEAR(c.normal_speed, expected, 1e-15) << k.first_step << " → " << k.second_step;
    EXPECT_EQ(c.updated, k.second_step);
  }
}

}  // namespace
}  // namespace vossic::collision::contact
