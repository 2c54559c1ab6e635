/*
 * Checks how a scene validates and records its inputs: scale, objects, forces, driven targets,
 * materials, clock skips and glue. Each test builds a fresh Scene, calls its setters and then
 * reads scene.driver, scene.engine or scene.outputs directly, because queued input can be seen
 * there before a step consumes it. Refusals go through error_of, often followed by a look at the
 * stored state to show that the refused call left it alone. Where one call breaks two rules, the
 * expected error pins down which check comes first. Only the skip_to test runs a step, and just to
 * set the clock.
 */
#include "core/scene/scene.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/scene/scene_fixture.hpp"

namespace vossic::scene {
namespace {

using testing::add;
using testing::one_tetrahedron;
using testing::scene_with_default_material;
using testing::two_tetrahedra;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Reads the error kind without touching error() on a success. An unexpected success is recorded as
// a failure and yields InvalidWorkerCount, a kind no test here expects, so the caller's comparison
// fails too.
template <typename T>
ErrorKind error_of(const Result<T>& result) {
  EXPECT_FALSE(result.has_value());
  return result ? ErrorKind::InvalidWorkerCount : result.error().kind();
}

// Both limits belong to the range, so 0.001 and 1000.0 pass while 0.000999 and 1000.001 just miss
// it. NaN needs its own row because it compares false with any bound.
TEST(SceneScale, AcceptedRangeIncludesBothEnds) {
  struct Case {
    double scale;
    bool accepted;
  };
  const Case cases[] = {{0.001, true}, {1000.0, true}, {1.0, true},   {0.000999, false}, {1000.001, false},
                        {0.0, false},  {-1.0, false},  {kNaN, false}, {kInfinity, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Scene scene;
    // 2.0 is not among the tried scales, so a refused call that still wrote its value would show
    // up in the last check.
    scene.driver.scale = 2.0;
    const Result<void> result = scene.set_scale(c.scale);
    EXPECT_EQ(result.has_value(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(result.error().kind(), ErrorKind::ScaleOutOfRange);
    }
    EXPECT_EQ(scene.driver.scale, c.accepted ? c.scale : 2.0);
  }
}

// Several cases break two rules at once. The error they expect fixes the order: list length, then
// tetrahedron shape, then known materials, then shared faces.
TEST(SceneAddObject, ChecksInTheirOrder) {
  TetrahedralMesh inverted = one_tetrahedron();
  // Swapping two corners flips the sign of the volume: with p0 at the origin, p1·(p2 × p3) goes
  // from -1 to +1, and the fixture's valid tetrahedra have the negative sign.
  std::swap(inverted.tetrahedrons[0][1], inverted.tetrahedrons[0][2]);
  // The third tetrahedron is validly oriented itself, but it also uses nodes 1, 2 and 3, so that
  // face now has three owners where two is the limit.
  TetrahedralMesh three_on_a_face = two_tetrahedra();
  three_on_a_face.positions.push_back({1, 2, 1});
  three_on_a_face.tetrahedrons.push_back({5, 1, 3, 2});
  TetrahedralMesh huge = one_tetrahedron();
  huge.positions[1].x = 1e308;  // finite, overflows when scaled by 2

  // Two entries for a mesh with one tetrahedron, which makes the length mismatch.
  const std::vector<MaterialIndex> two_materials(2, MaterialIndex(0));
  struct Case {
    const char* name;
    TetrahedralMesh mesh;
    materials::TetrahedronMaterials materials;
    std::optional<ErrorKind> error;
  };
  const Case cases[] = {
      {"length mismatch before the inversion", inverted, materials::TetrahedronMaterials::per_tetrahedron(two_materials),
       ErrorKind::LengthMismatch},
      {"empty mesh", TetrahedralMesh{}, materials::TetrahedronMaterials::uniform(MaterialIndex(0)),
       ErrorKind::EmptyMesh},
      {"inverted before unknown material", inverted, materials::TetrahedronMaterials::uniform(MaterialIndex(9)),
       ErrorKind::DegenerateTetrahedron},
      {"overflow when scaled", huge, materials::TetrahedronMaterials::uniform(MaterialIndex(0)),
       ErrorKind::NonFiniteValue},
      {"unknown material before the non-manifold face", three_on_a_face,
       materials::TetrahedronMaterials::uniform(MaterialIndex(1)), ErrorKind::UnknownMaterial},
      {"non-manifold face", three_on_a_face, materials::TetrahedronMaterials::uniform(MaterialIndex(0)),
       ErrorKind::NonManifoldFace},
      {"accepted", two_tetrahedra(), materials::TetrahedronMaterials::uniform(MaterialIndex(0)), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene = scene_with_default_material();
    // Needed by the overflow case: 1e308 is finite, but 1e308 × 2 is beyond the largest double,
    // about 1.8e308. The other cases give the same result at any accepted scale.
    ASSERT_TRUE(scene.set_scale(2.0).has_value());
    const Result<ObjectIndex> object = scene.add_object(c.mesh, c.materials, true, false);
    if (c.error) {
      EXPECT_EQ(error_of(object), *c.error);
      // A refused mesh must leave no partial record, or the object list, the outputs and the queue
      // of new objects would no longer agree on indices.
      EXPECT_TRUE(scene.engine.objects.empty());
      EXPECT_TRUE(scene.outputs.empty());
      EXPECT_TRUE(scene.driver.new_objects.empty());
    } else {
      ASSERT_TRUE(object.has_value());
      EXPECT_EQ(*object, ObjectIndex(0));
    }
  }
}

// Adds a second object with both options reversed, so that its flags and table entries can be told
// apart from those of the first.
TEST(SceneAddObject, RecordsTheObjectEverywhere) {
  Scene scene = scene_with_default_material();
  add(scene, one_tetrahedron());
  // The last two arguments are self collision, here off, and starting disabled, here on.
  const Result<ObjectIndex> second = scene.add_object(
      two_tetrahedra(), materials::TetrahedronMaterials::uniform(MaterialIndex(0)), false, true);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, ObjectIndex(1));

  const object::Object& record = scene.engine.objects[1];
  EXPECT_FALSE(record.has(object::SELF_COLLISION));
  EXPECT_TRUE(record.has(object::DISABLED));
  EXPECT_TRUE(record.has(object::WAKE_WHOLE));
  EXPECT_TRUE(scene.engine.objects[0].has(object::SELF_COLLISION));
  EXPECT_EQ(scene.driver.new_objects, (std::vector<ObjectIndex>{ObjectIndex(0), ObjectIndex(1)}));
  ASSERT_EQ(scene.outputs.size(), 2u);
  // One mask per tetrahedron, still zero because no step has run.
  EXPECT_EQ(scene.outputs[1].face_masks, (std::vector<std::uint32_t>{0, 0}));
  // The table runs through the objects in the order they were added: entry 0 is the single
  // tetrahedron of object 0, entries 1 and 2 belong to object 1. Entry 2 is therefore local
  // tetrahedron 1 of object 1.
  ASSERT_EQ(scene.tetrahedron_table.size(), 3u);
  EXPECT_EQ(scene.tetrahedron_table[2].object, ObjectIndex(1));
  EXPECT_EQ(scene.tetrahedron_table[2].local, 1u);
}

TEST(SceneRemoveObject, ForgetsEverythingQueuedForIt) {
  Scene scene = scene_with_default_material();
  const ObjectIndex first = add(scene, one_tetrahedron());
  const ObjectIndex second = add(scene, one_tetrahedron({3, 0, 0}));
  // The forces are queued as first, second, first, so removal has to filter entries on both sides
  // of the one that stays.
  ASSERT_TRUE(scene.add_force(first, 0, {1, 0, 0}).has_value());
  ASSERT_TRUE(scene.add_force(second, 1, {0, 1, 0}).has_value());
  ASSERT_TRUE(scene.add_force(first, 2, {0, 0, 1}).has_value());
  const DrivenTarget targets[] = {{{0, 0, 0}, 0}};
  ASSERT_TRUE(scene.drive(first, targets).has_value());
  ASSERT_TRUE(scene.drive(second, targets).has_value());
  // Gives the first object a pending material list too, so that removal has something to clear in
  // each of the driver's queues checked below.
  ASSERT_TRUE(scene.set_object_material(first, materials::TetrahedronMaterials::uniform(MaterialIndex(0))).has_value());

  ASSERT_TRUE(scene.remove_object(first).has_value());
  EXPECT_TRUE(scene.engine.objects[0].has(object::REMOVED));
  ASSERT_EQ(scene.driver.queued_forces.size(), 1u);
  // The surviving force is recognised by its value, (0, 1, 0), which only the second object was
  // given.
  EXPECT_EQ(scene.driver.queued_forces[0].force, (Vector3{0, 1, 0}));
  ASSERT_EQ(scene.driver.driven.size(), 1u);
  // Driven entries are keyed by engine node, not by object and vertex, so the survivor is compared
  // with the second object's first node.
  EXPECT_EQ(scene.driver.driven.begin()->first, scene.engine.objects[1].nodes[0]);
  EXPECT_TRUE(scene.driver.pending_materials.empty());
  EXPECT_EQ(scene.driver.new_objects, std::vector<ObjectIndex>{second});
  // The first object was added to an empty scene with four vertices, so it owns engine nodes 0 to
  // 3.
  for (std::uint32_t n = 0; n < 4; ++n) EXPECT_TRUE(scene.engine.nodes.has(NodeIndex(n), node::DETACHED));

  // The slot stays: a second removal and every query refuse it; the next object gets the next index.
  EXPECT_EQ(error_of(scene.remove_object(first)), ErrorKind::UnknownObject);
  // Must be declared outside the macro call because node_positions fills a vector owned by the
  // caller.
  std::vector<Vector3> positions;
  EXPECT_EQ(error_of(scene.node_positions(first, positions)), ErrorKind::UnknownObject);
  EXPECT_EQ(error_of(scene.set_object_disabled(first, true)), ErrorKind::UnknownObject);
  EXPECT_EQ(add(scene, one_tetrahedron()), ObjectIndex(2));
}

// The order of checks is object, then vertex, then value: a NaN force on a missing object reports
// the object, and on vertex 4 it reports the index.
TEST(SceneObjects, UnknownObjectsAndVerticesAreRefused) {
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, one_tetrahedron());
  const ObjectIndex missing(1);
  EXPECT_EQ(error_of(scene.set_self_collision(missing, true)), ErrorKind::UnknownObject);
  EXPECT_EQ(error_of(scene.set_never_sleep(missing, 0, true)), ErrorKind::UnknownObject);
  // A tetrahedron has vertices 0 to 3, so 4 is the first index out of range.
  EXPECT_EQ(error_of(scene.set_never_sleep(object, 4, true)), ErrorKind::IndexOutOfRange);
  EXPECT_EQ(error_of(scene.add_force(missing, 0, {kNaN, 0, 0})), ErrorKind::UnknownObject);
  EXPECT_EQ(error_of(scene.add_force(object, 4, {kNaN, 0, 0})), ErrorKind::IndexOutOfRange);
  EXPECT_EQ(error_of(scene.add_force(object, 3, {0, kInfinity, 0})), ErrorKind::NonFiniteValue);
  EXPECT_TRUE(scene.driver.queued_forces.empty());
}

TEST(SceneObjects, NeverSleepWakesASleepingNode) {
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, one_tetrahedron());
  const NodeIndex node = scene.engine.objects[0].nodes[2];
  // Sets the flag by hand, since falling asleep on its own would need a simulation.
  scene.engine.nodes.flags[node.as_size()] |= node::ASLEEP;

  ASSERT_TRUE(scene.set_never_sleep(object, 2, true).has_value());
  EXPECT_TRUE(scene.engine.nodes.has(node, node::NEVER_SLEEP));
  // Setting NEVER_SLEEP must also clear ASLEEP. Otherwise the node would carry both flags and stay
  // asleep although it may not sleep.
  EXPECT_FALSE(scene.engine.nodes.has(node, node::ASLEEP));
  ASSERT_TRUE(scene.set_never_sleep(object, 2, false).has_value());
  // Passing false takes the flag away again, so the setting can be undone.
  EXPECT_FALSE(scene.engine.nodes.has(node, node::NEVER_SLEEP));
}

// Adding and replacing apply the same parameter check, and replacing also needs an index that
// exists.
TEST(SceneMaterials, AddAndReplace) {
  Scene scene;
  MaterialParameters bad;
  bad.friction = kNaN;
  EXPECT_EQ(error_of(scene.add_material(bad)), ErrorKind::NonFiniteValue);
  // The refused material used up no index, so the first valid one still becomes material 0.
  EXPECT_EQ(scene.add_material(MaterialParameters{}), MaterialIndex(0));
  // The index is checked before the parameters.
  EXPECT_EQ(error_of(scene.set_material(MaterialIndex(1), bad)), ErrorKind::UnknownMaterial);
  EXPECT_EQ(error_of(scene.set_material(MaterialIndex(0), bad)), ErrorKind::NonFiniteValue);

  MaterialParameters dense;
  dense.density = 5000.0;
  ASSERT_TRUE(scene.set_material(MaterialIndex(0), dense).has_value());
  EXPECT_EQ(scene.engine.materials[0].density, 5000.0);
}

// Replacing a material queues a material list for the objects that use it, so that the next step
// can work out their data again. An object that already has a queued list keeps that list.
TEST(SceneMaterials, ReplacingAMaterialQueuesTheObjectsUsingIt) {
  Scene scene = scene_with_default_material();
  ASSERT_TRUE(scene.add_material(MaterialParameters{}).has_value());
  const ObjectIndex uses_zero = add(scene, one_tetrahedron());
  // One entry per tetrahedron: the first uses material 1, the second material 0. A single use of
  // material 0 is enough to queue the whole object.
  const std::vector<MaterialIndex> mixed = {MaterialIndex(1), MaterialIndex(0)};
  const Result<ObjectIndex> uses_both =
      scene.add_object(two_tetrahedra(), materials::TetrahedronMaterials::per_tetrahedron(mixed), true, false);
  ASSERT_TRUE(uses_both.has_value());
  // Like uses_zero, this object is built with material 0 by the fixture's add and only then gets a
  // queued list naming material 1.
  const ObjectIndex uses_one_only = add(scene, one_tetrahedron({5, 0, 0}));
  ASSERT_TRUE(scene.set_object_material(uses_one_only, materials::TetrahedronMaterials::uniform(MaterialIndex(1)))
                  .has_value());
  // An existing entry stays as it was.
  ASSERT_TRUE(scene.set_object_material(uses_zero, materials::TetrahedronMaterials::uniform(MaterialIndex(1)))
                  .has_value());

  ASSERT_TRUE(scene.set_material(MaterialIndex(0), MaterialParameters{}).has_value());
  const auto& pending = scene.driver.pending_materials;
  EXPECT_EQ(pending.at(uses_zero), std::vector<MaterialIndex>{MaterialIndex(1)});
  // This object had no entry, so replacing material 0 queued its present list, {1, 0}, with the
  // tetrahedron that uses material 1 included.
  EXPECT_EQ(pending.at(*uses_both), mixed);
  EXPECT_EQ(pending.at(uses_one_only), std::vector<MaterialIndex>{MaterialIndex(1)});
}

// A refused list must not reach pending_materials, because a step would take its entries as valid.
TEST(SceneMaterials, ObjectMaterialChecks) {
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, two_tetrahedra());
  const std::vector<MaterialIndex> three(3, MaterialIndex(0));
  // Material 1 does not exist yet. The same list is accepted further down, once a second material
  // has been added.
  const std::vector<MaterialIndex> unknown = {MaterialIndex(0), MaterialIndex(1)};
  EXPECT_EQ(error_of(scene.set_object_material(ObjectIndex(1), materials::TetrahedronMaterials::uniform(MaterialIndex(0)))),
            ErrorKind::UnknownObject);
  EXPECT_EQ(error_of(scene.set_object_material(object, materials::TetrahedronMaterials::per_tetrahedron(three))),
            ErrorKind::LengthMismatch);
  EXPECT_EQ(error_of(scene.set_object_material(object, materials::TetrahedronMaterials::per_tetrahedron(unknown))),
            ErrorKind::UnknownMaterial);
  EXPECT_TRUE(scene.driver.pending_materials.empty());

  // The second list replaces the first.
  ASSERT_TRUE(scene.add_material(MaterialParameters{}).has_value());
  ASSERT_TRUE(scene.set_object_material(object, materials::TetrahedronMaterials::per_tetrahedron(unknown)).has_value());
  ASSERT_TRUE(scene.set_object_material(object, materials::TetrahedronMaterials::uniform(MaterialIndex(1))).has_value());
  // The uniform choice is stored spelled out, one entry for each of the two tetrahedra, so the
  // queue holds plain lists only.
  EXPECT_EQ(scene.driver.pending_materials.at(object), std::vector<MaterialIndex>(2, MaterialIndex(1)));
}

// A drive call replaces the object's whole set of driven vertices, so a bad target late in the
// list must be found before the earlier ones take effect.
TEST(SceneDrive, ValidatesEveryTargetBeforeChangingAny) {
  Scene scene = scene_with_default_material();
  ASSERT_TRUE(scene.set_scale(2.0).has_value());
  const ObjectIndex object = add(scene, one_tetrahedron());
  // Vertex 0 is listed twice. The later target wins, and scale 2 turns (2, 0, 0) into (4, 0, 0).
  const DrivenTarget first[] = {{{1, 0, 0}, 0}, {{2, 0, 0}, 0}, {{0, 3, 0}, 1}};
  ASSERT_TRUE(scene.drive(object, first).has_value());
  const NodeIndex node0 = scene.engine.objects[0].nodes[0];
  const NodeIndex node1 = scene.engine.objects[0].nodes[1];
  // Three targets but two entries, since the map holds one per node.
  ASSERT_EQ(scene.driver.driven.size(), 2u);
  EXPECT_TRUE(scene.driver.driven.at(node0).active);
  EXPECT_EQ(scene.driver.driven.at(node0).target, (Vector3{4, 0, 0}));  // last target, scaled
  EXPECT_EQ(scene.driver.driven.at(node1).target, (Vector3{0, 6, 0}));

  // The faulty target comes second in both lists, and vertex 0 is in neither. If the valid first
  // target were applied early, node0 would be released, which the check after the refusals would
  // notice.
  const DrivenTarget bad_vertex[] = {{{0, 0, 0}, 1}, {{0, 0, 0}, 4}};
  const DrivenTarget bad_target[] = {{{0, 0, 0}, 1}, {{kNaN, 0, 0}, 2}};
  EXPECT_EQ(error_of(scene.drive(ObjectIndex(1), first)), ErrorKind::UnknownObject);
  EXPECT_EQ(error_of(scene.drive(object, bad_vertex)), ErrorKind::IndexOutOfRange);
  EXPECT_EQ(error_of(scene.drive(object, bad_target)), ErrorKind::NonFiniteValue);
  EXPECT_TRUE(scene.driver.driven.at(node0).active);

  // Only the listed vertex stays active; an empty list releases all.
  const DrivenTarget only_one[] = {{{0, 0, 1}, 1}};
  ASSERT_TRUE(scene.drive(object, only_one).has_value());
  // Releasing a vertex keeps its entry and its last target and only clears active, so code that
  // walks the map must look at active as well.
  EXPECT_FALSE(scene.driver.driven.at(node0).active);
  EXPECT_EQ(scene.driver.driven.at(node0).target, (Vector3{4, 0, 0}));
  EXPECT_TRUE(scene.driver.driven.at(node1).active);
  ASSERT_TRUE(scene.drive(object, {}).has_value());
  EXPECT_FALSE(scene.driver.driven.at(node1).active);
}

// Skipping moves the clock without simulating. Forces are meant for the next step alone, so an
// accepted skip drops them, even when the clock has not been set.
TEST(SceneSkipTo, MovesASetClockAndDropsForces) {
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, one_tetrahedron());
  ASSERT_TRUE(scene.add_force(object, 0, {1, 0, 0}).has_value());
  ASSERT_TRUE(scene.skip_to(3.0).has_value());
  EXPECT_FALSE(scene.driver.clock.has_value());  // an unset clock stays unset
  EXPECT_TRUE(scene.driver.queued_forces.empty());

  // The first step on an unset clock only sets it, here to 5.0, which gives the later skips a time
  // to be compared with.
  ASSERT_TRUE(scene.step(5.0, 1, nullptr).has_value());
  ASSERT_TRUE(scene.add_force(object, 0, {1, 0, 0}).has_value());
  EXPECT_EQ(error_of(scene.skip_to(4.0)), ErrorKind::TimeWentBackwards);
  EXPECT_EQ(error_of(scene.skip_to(kNaN)), ErrorKind::NonFiniteValue);
  // The force survives both refusals, so the caller can correct the time and try again.
  EXPECT_EQ(scene.driver.queued_forces.size(), 1u);
  // Skipping to the present time is allowed; only an earlier time counts as going backwards.
  ASSERT_TRUE(scene.skip_to(5.0).has_value());
  ASSERT_TRUE(scene.skip_to(7.0).has_value());
  EXPECT_EQ(scene.driver.clock, 7.0);
  EXPECT_TRUE(scene.driver.queued_forces.empty());
}

// The glue terms use the second strength divided by the first (the damping
// time); when that overflows, a step's system gets infinities and every node
// of the glued objects turns NaN. Such strengths are refused like non-finite
// ones, by both glue settings, and nothing is stored.
TEST(SceneGlue, RefusesStrengthsWhoseDampingTimeOverflows) {
  struct Case {
    const char* name;
    double first, second;
    bool accepted;
  };
  // In the first row 5000.2 / 2.85e-306 is about 1.8e309, beyond the largest double. The negative
  // row overflows to minus infinity, so the sign must not hide it. 1 / 1e-300 = 1e300 still fits.
  // A strength of 0.0 selects the default, so the check has to come after the defaults are filled
  // in.
  const Case cases[] = {
      {"tiny first against a large second", 2.8480982736019756e-306, 5000.2288853284508, false},
      {"smallest first against the second's default", 4.9e-324, 0.0, false},
      {"a negative tiny first", -1e-310, 1.0, false},
      {"huge but finite damping time", 1e-300, 1.0, true},
      {"the first's default under a huge second", 0.0, 1e300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene = scene_with_default_material();
    const auto all = scene.set_glue_all(driver::GlueStrengths{c.first, c.second});
    // Empty plane and member lists are accepted, which leaves the strengths as the only possible
    // reason for a refusal.
    const auto region = scene.add_glue_region({}, {}, c.first, c.second);
    if (c.accepted) {
      EXPECT_TRUE(all.has_value());
      EXPECT_TRUE(region.has_value());
    } else {
      EXPECT_EQ(error_of(all), ErrorKind::NonFiniteValue);
      EXPECT_EQ(error_of(region), ErrorKind::NonFiniteValue);
      EXPECT_FALSE(scene.driver.glue_all.has_value());
      EXPECT_TRUE(scene.driver.glue_regions.empty());
    }
  }
}

// Member objects are checked before the strengths, and plane offsets are lengths, so they are
// stored scaled.
TEST(SceneGlueRegion, ChecksAndScalesOffsets) {
  Scene scene = scene_with_default_material();
  ASSERT_TRUE(scene.set_scale(2.0).has_value());
  const ObjectIndex live = add(scene, one_tetrahedron());
  const ObjectIndex removed = add(scene, one_tetrahedron({3, 0, 0}));
  // Disabled from the start. Unlike a removed object, a disabled one may be a member.
  const ObjectIndex disabled = add(scene, one_tetrahedron({6, 0, 0}), true);
  ASSERT_TRUE(scene.remove_object(removed).has_value());

  const glue_pairing::ConvexRegion region{{{{1, 0, 0}, -1.5}}};
  const glue_pairing::ConvexRegion nan_plane{{{{0, kNaN, 0}, 0.0}}};
  const ObjectIndex with_removed[] = {live, removed};
  const ObjectIndex members[] = {live, disabled, live};
  // The NaN strength would be refused too, but the removed member is reported first.
  EXPECT_EQ(error_of(scene.add_glue_region(region, with_removed, kNaN, 0)), ErrorKind::UnknownObject);
  EXPECT_EQ(error_of(scene.add_glue_region(region, members, 0, kInfinity)), ErrorKind::NonFiniteValue);
  EXPECT_EQ(error_of(scene.add_glue_region(nan_plane, members, 0, 0)), ErrorKind::NonFiniteValue);
  EXPECT_TRUE(scene.driver.glue_regions.empty());

  ASSERT_TRUE(scene.add_glue_region(region, members, 0, 7).has_value());
  ASSERT_TRUE(scene.add_glue_region({}, {}, 0, 0).has_value());
  ASSERT_EQ(scene.driver.glue_regions.size(), 2u);
  const glue_pairing::GlueRegion& stored = scene.driver.glue_regions[0];
  // The offset becomes -1.5 × 2 = -3.0. The normal is a direction and stays as given.
  EXPECT_EQ(stored.region.planes[0].offset, -3.0);
  EXPECT_EQ(stored.region.planes[0].normal, (Vector3{1, 0, 0}));
  // Members are stored as passed, in the same order and with the repeated object kept.
  EXPECT_EQ(stored.members, (std::vector<ObjectIndex>(std::begin(members), std::end(members))));
  EXPECT_EQ(stored.second_strength, 7.0);
}

}  // namespace
}  // namespace vossic::scene
