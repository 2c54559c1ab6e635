/*
 * Tests how glue_jobs turns new objects, optional glue-all strengths and a list of regions into an
 * ordered list of object pairs. five_objects supplies live, disabled and removed objects, and the
 * tests mix these in the new objects and region members. Glue-all pairs come before region pairs,
 * and a pair needs two live objects of which at least one is new.
 */
#include "core/scene/glue_selection.hpp"

#include <gtest/gtest.h>

#include "core/scene/scene.hpp"
#include "core/scene/scene_fixture.hpp"

namespace vossic::scene::driver {
namespace {

using testing::add;
using testing::one_tetrahedron;
using testing::scene_with_default_material;

using Pair = std::pair<ObjectIndex, ObjectIndex>;

Pair pair(std::uint32_t a, std::uint32_t b) { return {ObjectIndex(a), ObjectIndex(b)}; }

// Objects 0 to 2 live, 3 disabled, 4 removed.
Scene five_objects() {
  Scene scene = scene_with_default_material();
  for (int i = 0; i < 5; ++i) add(scene, one_tetrahedron({3.0 * i, 0, 0}), i == 3);
  EXPECT_TRUE(scene.remove_object(ObjectIndex(4)).has_value());
  return scene;
}

TEST(GlueJobs, GlueAllThenRegionsInOrder) {
  const Scene scene = five_objects();
  // Object 2 appears twice and disabled 3 is listed too, so the live new objects come down to 0
  // and 2.
  const std::vector<ObjectIndex> new_objects = {ObjectIndex(2), ObjectIndex(0), ObjectIndex(3), ObjectIndex(2)};
  std::vector<glue_pairing::GlueRegion> regions(2);
  regions[0].members = {ObjectIndex(1), ObjectIndex(3), ObjectIndex(2), ObjectIndex(1)};
  regions[0].first_strength = 7;
  regions[0].second_strength = 8;
  regions[1].members = {ObjectIndex(3), ObjectIndex(0)};

  const std::vector<GlueJob> jobs = glue_jobs(scene.engine, new_objects, GlueStrengths{5, 6}, regions);
  ASSERT_EQ(jobs.size(), 4u);
  // Live 0, 1 and 2, with 0 and 2 new, give three glue-all pairs. The first region then yields (1,
  // 2) again as a job of its own, with its own strengths.
  const Pair expected[] = {pair(0, 1), pair(0, 2), pair(1, 2), pair(1, 2)};
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(jobs[i].objects, expected[i]);
  }
  EXPECT_EQ(jobs[0].region, nullptr);
  EXPECT_EQ(jobs[0].first_strength, 5.0);
  EXPECT_EQ(jobs[0].second_strength, 6.0);
  // Only new object 2 is a live member of the first region; the second region's
  // only other live member is new object 0, alone there.
  EXPECT_EQ(jobs[3].region, &regions[0]);
  EXPECT_EQ(jobs[3].first_strength, 7.0);
  EXPECT_EQ(jobs[3].second_strength, 8.0);
}

TEST(GlueJobs, NothingWithoutNewLiveObjects) {
  const Scene scene = five_objects();
  std::vector<glue_pairing::GlueRegion> regions(1);
  regions[0].members = {ObjectIndex(0), ObjectIndex(1)};
  const std::vector<ObjectIndex> only_disabled = {ObjectIndex(3)};
  // Glue-all is on here, yet a disabled new object starts no pair, and the region's objects 0 and
  // 1 are both old.
  EXPECT_TRUE(glue_jobs(scene.engine, only_disabled, GlueStrengths{}, regions).empty());
  EXPECT_TRUE(glue_jobs(scene.engine, {}, GlueStrengths{}, regions).empty());
}

TEST(GlueJobs, WithoutGlueAllOnlyRegionsGlue) {
  const Scene scene = five_objects();
  std::vector<glue_pairing::GlueRegion> regions(1);
  regions[0].members = {ObjectIndex(2), ObjectIndex(0)};
  const std::vector<ObjectIndex> new_objects = {ObjectIndex(0), ObjectIndex(1)};
  const std::vector<GlueJob> jobs = glue_jobs(scene.engine, new_objects, std::nullopt, regions);
  ASSERT_EQ(jobs.size(), 1u);
  // Object 1 is new but in no region; object 2 is old but qualifies through new object 0. The
  // members {2, 0} come out with the lower index first.
  EXPECT_EQ(jobs[0].objects, pair(0, 2));
}

}  // namespace
}  // namespace vossic::scene::driver
