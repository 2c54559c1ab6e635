/*
 * Checks how an engine numbers added meshes, switches objects off and on, and keeps contacts and
 * islands in step with those changes. Tests start from an engine with one material and add small
 * meshes, whose nodes and elements are appended, so the expected indices follow from the order of
 * the add calls. Islands come into being only in update_islands, so a test that looks at them runs
 * it first. Many states are set up by writing flags, velocities or island fields directly and then
 * calling the method under test.
 */
#include <gtest/gtest.h>

#include "core/engine/engine.hpp"
#include "core/error/internal_fault.hpp"
#include "engine_test_meshes.hpp"

namespace vossic::engine {
namespace {

using engine_test::add;
using engine_test::engine_with_material;

TEST(Engine, ANewEngineHasTheDefaults) {
  const Engine engine;
  EXPECT_EQ(engine.gravity, (Vector3{0, -9.81, 0}));
  EXPECT_EQ(engine.substep_count, 0u);
  EXPECT_TRUE(engine.objects.empty());
  // Just the range of the worker count is fixed, from 1 to 16, not an exact value.
  EXPECT_GE(engine.worker_count, 1u);
  EXPECT_LE(engine.worker_count, 16u);
  EXPECT_EQ(engine.islands.next_id, 1u);
  EXPECT_EQ(engine.islands.older_mark, 1u);
  EXPECT_EQ(engine.islands.newer_mark, 1u);
}

TEST(Engine, AddingTwoTetrahedraSharingAFace) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());  // one element before, so offsets show
  TetrahedralMesh mesh;
  // Nodes 0, 1 and 2 form the shared face, with node 3 at x = 1 and node 4 at x = -1 on either
  // side of it. The second tetrahedron lists the face as 0, 2, 1, because keeping the order 0, 1,
  // 2 would turn its orientation round.
  mesh.positions = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
  mesh.tetrahedrons = {{0, 1, 2, 3}, {0, 2, 1, 4}};
  const ObjectIndex index = add(engine, mesh);

  EXPECT_EQ(index, ObjectIndex{1});
  const object::Object& object = engine.objects[1];
  EXPECT_EQ(object.flags, 0x88000u);
  ASSERT_EQ(object.nodes.size(), 5u);
  // The first mesh took nodes 0 to 3, so the five nodes of this one become 4 to 8.
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(object.nodes[i], NodeIndex{4 + i});
  ASSERT_EQ(object.tetrahedra, (std::vector<TetrahedronIndex>{TetrahedronIndex{1}, TetrahedronIndex{2}}));
  // Face 3 of the first (opposite node 3) is face 3 of the second (opposite node 4).
  EXPECT_EQ(engine.elements[1].face_neighbours[3], TetrahedronIndex{2});
  EXPECT_EQ(engine.elements[2].face_neighbours[3], TetrahedronIndex{1});
  // Face 0 lies on the outside of the pair, so it has no neighbour rather than some reserved
  // index.
  EXPECT_FALSE(engine.elements[1].face_neighbours[0].has_value());

  // Each element gives a quarter of its mass to each corner, and a shared node sums the quarters.
  // Mesh node n is engine node 4 + n here, so mesh node 0 is read at 4 and mesh node 4 at 8.
  const double m1 = engine.elements[1].mass;
  const double m2 = engine.elements[2].mass;
  EXPECT_GT(m1, 0.0);
  EXPECT_DOUBLE_EQ(engine.nodes.masses[4], 0.25 * m1 + 0.25 * m2);  // shared node 0
  EXPECT_DOUBLE_EQ(engine.nodes.masses[7], 0.25 * m1);              // node 3, first only
  EXPECT_DOUBLE_EQ(engine.nodes.masses[8], 0.25 * m2);              // node 4, second only
  // The default material breaks, so every element is breakable.
  EXPECT_TRUE(engine.elements[1].has(element::BREAKABLE));
  // Every node is queued for the next island update and owned by the object.
  EXPECT_EQ(engine.islands.pending.size(), 9u);
  EXPECT_EQ(engine.islands.node_objects[8], ObjectIndex{1});
}

TEST(Engine, UnbreakableMaterialsLeaveElementsUnbreakable) {
  MaterialParameters parameters;
  // Zero toughness means that the material never breaks, not that it breaks at the slightest load.
  parameters.toughness = 0.0;
  Engine engine = engine_with_material(parameters);
  add(engine, engine_test::single_tetrahedron());
  EXPECT_FALSE(engine.elements[0].has(element::BREAKABLE));
}

TEST(Engine, DisablingUnknownOrRemovedObjectsFails) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  EXPECT_EQ(engine.set_object_disabled(ObjectIndex{1}, true).error().kind(), ErrorKind::UnknownObject);
  // The object stays in the list, so index 0 is still in range and the refusal has to come from
  // the flag. Both directions are refused, so a removed object can't be brought back by enabling
  // it.
  engine.objects[0].flags |= object::REMOVED;
  EXPECT_EQ(engine.set_object_disabled(ObjectIndex{0}, true).error().kind(), ErrorKind::UnknownObject);
  EXPECT_EQ(engine.set_object_disabled(ObjectIndex{0}, false).error().kind(), ErrorKind::UnknownObject);
}

TEST(Engine, DisabledObjectsLeaveNoIslandAndComeBackWithTheirVelocities) {
  Engine engine = engine_with_material();
  add(engine, engine_test::box(1, 1, 1));
  add(engine, engine_test::single_tetrahedron({5, 0, 0}));
  engine.update_islands();
  ASSERT_EQ(engine.islands.islands.size(), 2u);
  // Set before disabling, so that the last check shows the velocity surviving both switches and
  // the island updates between them.
  engine.nodes.velocities[0] = {1, 2, 3};

  ASSERT_TRUE(engine.set_object_disabled(ObjectIndex{0}, true).has_value());
  ASSERT_TRUE(engine.set_object_disabled(ObjectIndex{0}, true).has_value());  // again: nothing changes
  for (NodeIndex node : engine.objects[0].nodes) EXPECT_TRUE(engine.nodes.has(node, node::DETACHED));
  engine.update_islands();
  ASSERT_EQ(engine.islands.islands.size(), 1u);
  // The island of object 0 is gone from the list, so the one of object 1 has moved from position 1
  // to position 0.
  EXPECT_EQ(engine.islands.islands[0].object, ObjectIndex{1});
  for (NodeIndex node : engine.objects[0].nodes) EXPECT_FALSE(engine.islands.node_island(node).has_value());
  for (TetrahedronIndex t : engine.objects[0].tetrahedra) EXPECT_FALSE(engine.islands.tetrahedron_island(t));

  ASSERT_TRUE(engine.set_object_disabled(ObjectIndex{0}, false).has_value());
  for (NodeIndex node : engine.objects[0].nodes) EXPECT_FALSE(engine.nodes.has(node, node::DETACHED));
  engine.update_islands();
  ASSERT_EQ(engine.islands.islands.size(), 2u);
  // The first update handed out ids 1 and 2, so the returning object gets 3 and its island goes to
  // the back of the list. Island positions therefore don't follow object order.
  EXPECT_EQ(engine.islands.islands[1].id, 3u);  // disabling dissolved island 1 without a new id
  EXPECT_EQ(engine.islands.islands[1].object, ObjectIndex{0});
  EXPECT_EQ(engine.nodes.velocities[0], (Vector3{1, 2, 3}));
}

TEST(Engine, DisablingRemovesTheObjectsContactsGlueIncluded) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  add(engine, engine_test::single_tetrahedron({0.5, 0, 0}));
  add(engine, engine_test::single_tetrahedron({1.0, 0, 0}));
  using collision::contact::Contact;
  // Each object is one tetrahedron, so tetrahedron and object indices agree. Disabling object 1
  // must drop 0-1 and 1-2 and keep 0-2, which doesn't touch it.
  engine.contacts.insert(Contact::create(TetrahedronIndex{0}, TetrahedronIndex{1}, true));
  engine.contacts.insert(Contact::create(TetrahedronIndex{1}, TetrahedronIndex{2}));
  engine.contacts.insert(Contact::create(TetrahedronIndex{0}, TetrahedronIndex{2}));
  // Parking takes 1-2 out of the active contacts, so the removal has to search the parked ones as
  // well.
  engine.contacts.park({TetrahedronIndex{1}, TetrahedronIndex{2}}, 2, 3);
  ASSERT_TRUE(engine.set_object_disabled(ObjectIndex{1}, true).has_value());
  ASSERT_EQ(engine.contacts.active.size(), 1u);
  EXPECT_TRUE(engine.contacts.active.contains({TetrahedronIndex{0}, TetrahedronIndex{2}}));
  EXPECT_TRUE(engine.contacts.parked.empty());
  // The index is empty while 0-2 is still active, so active contacts have no entry in it.
  EXPECT_TRUE(engine.contacts.index.empty());
}

TEST(Engine, RebuildingAnIslandBringsBackItsParkedContacts) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  add(engine, engine_test::single_tetrahedron({0.5, 0, 0}));
  engine.update_islands();
  collision::contact::Contact contact = collision::contact::Contact::create(TetrahedronIndex{0}, TetrahedronIndex{1});
  contact.volume = 0.1;
  engine.contacts.insert(contact);
  // The numbers 1 and 2 are the ids of the two islands just built, not their positions 0 and 1 in
  // the list.
  engine.contacts.park(contact.tetrahedrons, 1, 2);
  engine.substep_count = 9;
  engine.update_islands();  // nothing changed: stays parked
  EXPECT_TRUE(engine.contacts.active.empty());
  // One changed island of the two is enough to bring the contact back.
  engine.islands.islands[1].changed = true;
  engine.update_islands();
  ASSERT_EQ(engine.contacts.active.size(), 1u);
  // The returning contact is stamped with the current substep count, set to 9 above.
  EXPECT_EQ(engine.contacts.active.contacts().front().last_seen, 9);
  EXPECT_TRUE(engine.contacts.parked.empty());
}

TEST(Engine, MarkRingDirtyMarksTheIslandsAroundANode) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  add(engine, engine_test::single_tetrahedron({5, 0, 0}));
  engine.update_islands();
  engine.mark_ring_dirty(NodeIndex{0});
  EXPECT_TRUE(engine.islands.islands[0].changed);
  EXPECT_FALSE(engine.islands.islands[1].changed);

  // A node without island and without elements changes nothing.
  engine.nodes.push({9, 9, 9});
  // Cleared by hand, so that a mark set by the next call would show.
  engine.islands.islands[0].changed = false;
  // The two tetrahedra use nodes 0 to 7, so the node just pushed is 8.
  engine.mark_ring_dirty(NodeIndex{8});
  EXPECT_FALSE(engine.islands.islands[0].changed);
  EXPECT_FALSE(engine.islands.islands[1].changed);
}

TEST(Engine, EscapedAwakeIslandsArePinned) {
  Engine engine = engine_with_material();
  add(engine, engine_test::single_tetrahedron());
  add(engine, engine_test::single_tetrahedron({5, 0, 0}));
  engine.update_islands();
  engine.islands.islands[0].left_world = true;
  engine.islands.islands[1].left_world = true;
  engine.islands.islands[1].changed = true;  // changed islands wait for their rebuild
  // Island 0 meets both conditions, having left the world with no rebuild due. Its nodes become
  // driven, its left_world mark is cleared and it is marked changed. Island 1 keeps its mark, so a
  // later call can still pin it.
  engine.pin_escaped_islands();
  EXPECT_FALSE(engine.islands.islands[0].left_world);
  EXPECT_TRUE(engine.islands.islands[0].changed);
  EXPECT_TRUE(engine.islands.islands[1].left_world);
  for (std::uint32_t n = 0; n < 4; ++n) EXPECT_TRUE(engine.nodes.has(NodeIndex{n}, node::DRIVEN));
  for (std::uint32_t n = 4; n < 8; ++n) EXPECT_FALSE(engine.nodes.has(NodeIndex{n}, node::DRIVEN));
  // The driven state is read after this update, which rebuilds the island from its now driven
  // nodes.
  engine.update_islands();
  EXPECT_EQ(engine.islands.islands[0].state, island::STATE_DRIVEN);
}

}  // namespace
}  // namespace vossic::engine
