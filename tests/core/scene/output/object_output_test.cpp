/*
 * Tests what a scene reports about its tetrahedra: exposed-face masks, states, local node numbers
 * and face events. Several tests edit the engine's nodes, elements and change list directly, to
 * imitate a split without simulating one. Reported numbers are local to the object, while the
 * engine arrays use scene-wide ones. scene.step carries changes from the engine into the object's
 * events and stored face masks.
 */
#include "core/scene/output/object_output.hpp"

#include <gtest/gtest.h>

#include "core/scene/output/exposed_faces.hpp"
#include "core/scene/scene.hpp"
#include "core/scene/scene_fixture.hpp"

namespace vossic::scene::output {
namespace {

using testing::add;
using testing::one_tetrahedron;
using testing::scene_with_default_material;
using testing::two_tetrahedra;

TEST(ExposedFaces, LoneAndSharingTetrahedra) {
  Scene scene = scene_with_default_material();
  add(scene, one_tetrahedron({5, 0, 0}));
  add(scene, two_tetrahedra());
  // The mask has one bit per face, so 15 is all four exposed; a covered face 0 clears bit 0 and
  // leaves 14.
  EXPECT_EQ(exposed_faces(scene.engine, TetrahedronIndex(0)), 15);
  // The two share face 0 of each.
  EXPECT_EQ(exposed_faces(scene.engine, TetrahedronIndex(1)), 14);
  EXPECT_EQ(exposed_faces(scene.engine, TetrahedronIndex(2)), 14);
}

TEST(ExposedFaces, FaceOpenedByMovingATetrahedronToANewNode) {
  Scene scene = scene_with_default_material();
  add(scene, two_tetrahedra());
  // Give the second tetrahedron a fresh copy of node 1, as a split would.
  engine::Engine& engine = scene.engine;
  const NodeIndex clone = engine.nodes.push(engine.nodes.positions[1]);
  engine.elements[1].nodes[1] = clone;
  // The incidence lists must follow the element's nodes, so tetrahedron 1 leaves node 1's list and
  // joins the clone's. The two tetrahedra then have only two nodes in common, which opens face 0
  // on both.
  std::erase(engine.nodes.incident_tetrahedra[1], TetrahedronIndex(1));
  engine.nodes.incident_tetrahedra[clone.as_size()].push_back(TetrahedronIndex(1));
  EXPECT_EQ(exposed_faces(engine, TetrahedronIndex(0)), 15);
  EXPECT_EQ(exposed_faces(engine, TetrahedronIndex(1)), 15);
}

TEST(ObjectOutput, StatesOfAnUntouchedObject) {
  Scene scene = scene_with_default_material();
  ASSERT_TRUE(scene.set_scale(2.0).has_value());
  const ObjectIndex object = add(scene, two_tetrahedra());
  // Deliberately too long: the call resizes it to the object's two tetrahedra.
  std::vector<TetrahedronState> states(5);
  ASSERT_TRUE(scene.tetrahedron_states(object, states).has_value());
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1].corners[0], (Vector3{1, 1, 1}));
  EXPECT_EQ(states[1].corners[1], (Vector3{1, 0, 0}));
  EXPECT_EQ(states[0].strain, 0.0);
  EXPECT_EQ(states[0].flags, 0u);
  EXPECT_EQ(states[0].island, 0u);  // no island before the first simulated substep
  EXPECT_EQ(scene.awake_tetrahedron_count(), 0u);

  // step takes a point in time, not a duration. The call at 0.0 comes first, and the one to 0.01
  // then simulates the substep that puts both tetrahedra in island 1.
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());
  ASSERT_TRUE(scene.step(0.01, 1, nullptr).has_value());
  ASSERT_TRUE(scene.tetrahedron_states(object, states).has_value());
  EXPECT_EQ(states[0].island, 1u);
  EXPECT_EQ(states[1].island, 1u);
  EXPECT_EQ(scene.awake_tetrahedron_count(), 2u);
}

TEST(ObjectOutput, StretchedTetrahedronHasStrain) {
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, one_tetrahedron());
  scene.engine.nodes.positions[1].x = 1.01;  // 1 % along x
  std::vector<TetrahedronState> states;
  ASSERT_TRUE(scene.tetrahedron_states(object, states).has_value());
  // The 1 % stretch reads as 0.01² = 1e-4, so the value is not the elongation itself.
  EXPECT_NEAR(states[0].strain, 1e-4, 1e-9);
}

TEST(ObjectOutput, MovedTetrahedronIsFlaggedAndItsNodesStayLocal) {
  Scene scene = scene_with_default_material();
  const ObjectIndex object = add(scene, two_tetrahedra());
  engine::Engine& engine = scene.engine;
  const NodeIndex clone = engine.nodes.push(engine.nodes.positions[1]);
  // The clone's local number is its place in this list: after the five original nodes it becomes
  // 5.
  engine.objects[0].nodes.push_back(clone);
  engine.elements[1].nodes[1] = clone;
  std::erase(engine.nodes.incident_tetrahedra[1], TetrahedronIndex(1));
  engine.nodes.incident_tetrahedra[clone.as_size()].push_back(TetrahedronIndex(1));
  // Sets bit 0 of the stored mask by hand; the state's flags then carry it beside
  // kNodesChangedFlag.
  scene.outputs[0].face_masks[1] = 1;

  std::vector<TetrahedronState> states;
  ASSERT_TRUE(scene.tetrahedron_states(object, states).has_value());
  EXPECT_EQ(states[0].flags, 0u);
  EXPECT_EQ(states[1].flags, 1u | kNodesChangedFlag);

  std::vector<std::array<std::uint32_t, 4>> nodes;
  ASSERT_TRUE(scene.tetrahedron_nodes(object, nodes).has_value());
  EXPECT_EQ(nodes[0], (std::array<std::uint32_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(nodes[1], (std::array<std::uint32_t, 4>{4, 5, 3, 2}));
}

TEST(FaceEvents, OneEventPerChangedTetrahedronForOneStep) {
  Scene scene = scene_with_default_material();
  add(scene, one_tetrahedron({5, 0, 0}));
  const ObjectIndex object = add(scene, two_tetrahedra());
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());

  // What node splitting leaves behind: the changed tetrahedra flagged and listed once.
  engine::Engine& engine = scene.engine;
  // Scene-wide tetrahedron 2 is the second one of object 1, since the lone tetrahedron took index
  // 0. The step is expected to clear both this flag and the list entry below.
  engine.elements[2].flags |= element::FRACTURE_CHANGED;
  engine.fracture.changed_tetrahedra.push_back(TetrahedronIndex(2));
  ASSERT_TRUE(scene.step(0.0, 1, nullptr).has_value());  // no time passed: events are still written

  Result<std::span<const FaceEvent>> events = scene.face_events(object);
  ASSERT_TRUE(events.has_value());
  ASSERT_EQ(events->size(), 1u);
  // Local tetrahedron 1 with faces 1 to 3 exposed: 2 + 4 + 8 = 14. Face 0 stays covered because no
  // node was actually split.
  EXPECT_EQ((*events)[0], (FaceEvent{1, 14}));
  EXPECT_EQ(scene.outputs[1].face_masks[1], 14u);
  EXPECT_FALSE(engine.elements[2].has(element::FRACTURE_CHANGED));
  EXPECT_TRUE(engine.fracture.changed_tetrahedra.empty());

  ASSERT_TRUE(scene.step(0.01, 1, nullptr).has_value());
  events = scene.face_events(object);
  ASSERT_TRUE(events.has_value());
  EXPECT_TRUE(events->empty());
  EXPECT_EQ(scene.outputs[1].face_masks[1], 14u);  // masks only accumulate

  // The scene has objects 0 and 1, so index 2 is refused.
  EXPECT_FALSE(scene.face_events(ObjectIndex(2)).has_value());
}

}  // namespace
}  // namespace vossic::scene::output
