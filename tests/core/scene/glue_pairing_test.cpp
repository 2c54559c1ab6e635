#include "core/scene/glue_pairing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "core/collision/contact.hpp"
#include "core/scene/scene.hpp"
#include "core/scene/scene_fixture.hpp"

namespace vossic::scene::glue_pairing {
namespace {

using testing::add;
using testing::bar_of_cubes;
using testing::one_tetrahedron;
using testing::scene_with_default_material;

TetrahedronPair pair(std::uint32_t a, std::uint32_t b) { return {TetrahedronIndex(a), TetrahedronIndex(b)}; }

TetrahedralMesh shifted(TetrahedralMesh mesh, const Vector3& offset) {
  for (Vector3& p : mesh.positions) p = p + offset;
  return mesh;
}

// The pairs of the active glue contacts, ascending.
std::set<TetrahedronPair> glued_pairs(const engine::Engine& engine) {
  std::set<TetrahedronPair> pairs;
  const collision::SortedContacts& active = engine.contacts.active;
  for (std::size_t k = 0; k < active.size(); ++k) {
    if ((active.contacts()[k].flags & collision::contact::GLUE) != 0) pairs.insert(active.keys()[k]);
  }
  return pairs;
}

// The half space x ≥ at.
Plane x_at_least(double at) { return {{-1, 0, 0}, at}; }
// The half space x ≤ at.
Plane x_at_most(double at) { return {{1, 0, 0}, -at}; }

// Two bars of three cubes (18 tetrahedra each, six per cube in cube order),
// the second half a cube higher, so they overlap along their whole length.
// Scene tetrahedra 0–17 are the first bar's, 18–35 the second's.
Scene overlapping_bars() {
  Scene scene = scene_with_default_material();
  add(scene, bar_of_cubes(3));
  add(scene, shifted(bar_of_cubes(3), {0, 0.5, 0}));
  return scene;
}

TEST(GluePairingCandidates, RegionKeepsTetrahedraWithACornerInside) {
  struct Case {
    const char* name;
    std::optional<ConvexRegion> region;
    std::size_t first_local;  // the candidates are the object's tetrahedra from this one on
  };
  const Case cases[] = {
      {"no region", std::nullopt, 0},
      {"region without planes", ConvexRegion{}, 0},
      // Only the last cube's tetrahedra reach x = 3.
      {"last cube", ConvexRegion{{x_at_least(2.5)}}, 12},
      // A corner exactly on the plane counts as inside.
      {"corner on the plane", ConvexRegion{{x_at_least(2.0)}}, 6},
      // The slab cuts through the first cube, yet none of its corners is inside.
      {"slab between corners", ConvexRegion{{x_at_least(0.4), x_at_most(0.6)}}, 18},
  };
  const Scene scene = overlapping_bars();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvexRegion* region = c.region ? &*c.region : nullptr;
    const std::vector<Candidate> list = candidates(scene.engine, ObjectIndex(1), region);
    ASSERT_EQ(list.size(), 18 - c.first_local);
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].tetrahedron, TetrahedronIndex(static_cast<std::uint32_t>(18 + c.first_local + i)));
    }
  }
}

TEST(GluePairingCandidates, BoxSpansTheCurrentCorners) {
  Scene scene = scene_with_default_material();
  add(scene, one_tetrahedron({1, 2, 3}));
  // Boxes follow the current positions, not the rest shape.
  scene.engine.nodes.positions[3] = {-1, 5, 0.5};
  const std::vector<Candidate> list = candidates(scene.engine, ObjectIndex(0), nullptr);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].box.minimum, (Vector3{-1, 2, 0.5}));
  EXPECT_EQ(list[0].box.maximum, (Vector3{2, 5, 4}));
}

TEST(GluePairingOverlappingPairs, PairsAreOrderedAndFoundOnce) {
  const AxisAlignedBoundingBox unit{{0, 0, 0}, {1, 1, 1}};
  const AxisAlignedBoundingBox touching{{1, 0, 0}, {2, 1, 1}};
  const AxisAlignedBoundingBox far{{5, 5, 5}, {6, 6, 6}};
  const std::vector<Candidate> first = {{unit, TetrahedronIndex(7)}, {far, TetrahedronIndex(1)}};
  // Tetrahedron 2 appears twice (as it would for an object glued to itself):
  // its pair with 7 is still one pair.
  const std::vector<Candidate> second = {
      {touching, TetrahedronIndex(2)}, {unit, TetrahedronIndex(2)}, {unit, TetrahedronIndex(9)}};
  const std::set<TetrahedronPair> expected = {pair(2, 7), pair(7, 9)};
  EXPECT_EQ(overlapping_pairs(first, second), expected);
  EXPECT_TRUE(overlapping_pairs(first, {}).empty());
}

TEST(GlueObjectPair, StrengthsTakeTheirDefaultsWhenZero) {
  struct Case {
    double first, second;
    double strength, ratio;
  };
  const Case cases[] = {
      {0.0, 0.0, 4905.0, 0.5},
      {-0.0, 7.0, 4905.0, 7.0 / 4905.0},
      {10.0, -0.0, 10.0, 245.25},
      {3.0, 6.0, 3.0, 2.0},
      {kNaN, 1.0, kNaN, kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    SCOPED_TRACE(c.second);
    Scene scene = scene_with_default_material();
    add(scene, one_tetrahedron());
    add(scene, one_tetrahedron({0.1, 0.1, 0.1}));
    glue_object_pair(scene.engine, {ObjectIndex(0), ObjectIndex(1)}, nullptr, c.first, c.second);
    ASSERT_EQ(scene.engine.contacts.active.size(), 1u);
    const collision::Contact& contact = scene.engine.contacts.active.contacts().front();
    EXPECT_EQ(scene.engine.contacts.active.keys().front(), pair(0, 1));
    EXPECT_NE(contact.flags & collision::contact::GLUE, 0u);
    EXPECT_GT(contact.glue_volume, 0.0);
    if (std::isnan(c.strength)) {
      EXPECT_TRUE(std::isnan(contact.glue_strength));
      EXPECT_TRUE(std::isnan(contact.glue_ratio));
    } else {
      EXPECT_EQ(contact.glue_strength, c.strength);
      EXPECT_DOUBLE_EQ(contact.glue_ratio, c.ratio);
    }
  }
}

TEST(GlueObjectPair, ApartObjectsGetNoContact) {
  struct Case {
    const char* name;
    Vector3 offset;
  };
  const Case cases[] = {
      {"boxes apart", {3, 0, 0}},
      // The boxes overlap, the tetrahedra do not: (0.6, 0.6, 0.6) lies beyond
      // the slanted face x + y + z = 1 of the first tetrahedron.
      {"boxes overlap only", {0.6, 0.6, 0.6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene = scene_with_default_material();
    add(scene, one_tetrahedron());
    add(scene, one_tetrahedron(c.offset));
    glue_object_pair(scene.engine, {ObjectIndex(0), ObjectIndex(1)}, nullptr, 0.0, 0.0);
    EXPECT_TRUE(scene.engine.contacts.active.empty());
    EXPECT_TRUE(scene.engine.contacts.parked.empty());
  }
}

TEST(GlueObjectPair, RegionGluesOnlyCandidatesOfBothObjects) {
  Scene everywhere = overlapping_bars();
  glue_object_pair(everywhere.engine, {ObjectIndex(0), ObjectIndex(1)}, nullptr, 0.0, 0.0);
  const std::set<TetrahedronPair> all = glued_pairs(everywhere.engine);

  Scene in_region = overlapping_bars();
  const ConvexRegion last_cube{{x_at_least(2.5)}};
  glue_object_pair(in_region.engine, {ObjectIndex(0), ObjectIndex(1)}, &last_cube, 0.0, 0.0);
  const std::set<TetrahedronPair> inside = glued_pairs(in_region.engine);

  ASSERT_FALSE(inside.empty());
  std::set<TetrahedronPair> expected;
  for (const TetrahedronPair& p : all) {
    if (p[0] >= TetrahedronIndex(12) && p[1] >= TetrahedronIndex(30)) expected.insert(p);
  }
  EXPECT_EQ(inside, expected);
  EXPECT_LT(inside.size(), all.size());
  // Every glued pair joins the two objects.
  for (const TetrahedronPair& p : all) {
    EXPECT_LT(p[0], TetrahedronIndex(18));
    EXPECT_GE(p[1], TetrahedronIndex(18));
  }
}

// The reason a step to `time` in one substep stopped; a refusal counts as an
// early end that glues nothing.
StepReason step_reason(Scene& scene, double time) {
  const Result<StepReport> report = scene.step(time, 1, nullptr);
  return report ? report->reason : StepReason::NoTimePassed;
}

// Gluing through scene steps. Every gluing step here has a substep too long
// to simulate, so only the once-per-step work runs and nothing moves.
TEST(SceneGluing, NewObjectsAreGluedOnceWhileLive) {
  enum class Enable { Never, BeforeGluing, AfterGluing };
  struct Case {
    const char* name;
    bool second_added_late;     // added after the first gluing step, glued at the next one
    bool second_disabled;       // the second object starts disabled
    Enable enable;              // when a disabled second object is enabled
    bool glued;
  };
  const Case cases[] = {
      {"both new together", false, false, Enable::Never, true},
      {"new object meets an old one", true, false, Enable::Never, true},
      {"enabled before its first gluing step", false, true, Enable::BeforeGluing, true},
      {"enabled after its first gluing step", false, true, Enable::AfterGluing, false},
      {"added late, enabled after its first gluing step", true, true, Enable::AfterGluing, false},
      {"disabled throughout", false, true, Enable::Never, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene = scene_with_default_material();
    scene.driver.glue_all = driver::GlueStrengths{};
    add(scene, one_tetrahedron());
    const auto add_second = [&] {
      const ObjectIndex second = add(scene, one_tetrahedron({0.1, 0.1, 0.1}), c.second_disabled);
      if (c.enable == Enable::BeforeGluing) {
        ASSERT_TRUE(scene.set_object_disabled(second, false).has_value());
      }
    };
    if (!c.second_added_late) add_second();
    ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());  // starts the clock: no gluing yet
    ASSERT_EQ(step_reason(scene, 1.0), StepReason::SubstepTooLong);
    if (c.second_added_late) {
      add_second();
      ASSERT_EQ(step_reason(scene, 2.0), StepReason::SubstepTooLong);
    }
    if (c.enable == Enable::AfterGluing) {
      ASSERT_TRUE(scene.set_object_disabled(ObjectIndex(1), false).has_value());
    }
    ASSERT_EQ(step_reason(scene, 3.0), StepReason::SubstepTooLong);
    const std::set<TetrahedronPair> expected =
        c.glued ? std::set<TetrahedronPair>{pair(0, 1)} : std::set<TetrahedronPair>{};
    EXPECT_EQ(glued_pairs(scene.engine), expected);
  }
}

TEST(SceneGluing, RegionGluesOnlyItsMembersInsideIt) {
  Scene scene = overlapping_bars();
  // A third bar overlapping both, but not a member.
  add(scene, shifted(bar_of_cubes(3), {0, 0.25, 0}));
  const ObjectIndex members[] = {ObjectIndex(1), ObjectIndex(0)};
  ASSERT_TRUE(scene.add_glue_region(ConvexRegion{{x_at_least(2.5)}}, members, 0.0, 0.0).has_value());
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  ASSERT_EQ(step_reason(scene, 1.0), StepReason::SubstepTooLong);

  const std::set<TetrahedronPair> glued = glued_pairs(scene.engine);
  ASSERT_FALSE(glued.empty());
  for (const TetrahedronPair& p : glued) {
    EXPECT_GE(p[0], TetrahedronIndex(12));
    EXPECT_LT(p[0], TetrahedronIndex(18));
    EXPECT_GE(p[1], TetrahedronIndex(30));
    EXPECT_LT(p[1], TetrahedronIndex(36));
  }
}

}  // namespace
}  // namespace vossic::scene::glue_pairing
