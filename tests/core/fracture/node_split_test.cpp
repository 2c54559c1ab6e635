/*
 * Calls the split operations directly on small meshes and checks the mesh they leave behind. A
 * node is primed with a crack normal and a separation, split_node divides its incident tetrahedra
 * between it and a clone, and a SplitLog records the clones, the changed tetrahedra and the
 * touched nodes. The operations work on the world's own arrays through the context, so any state
 * to compare with must be copied before the call. After changes, expect_sound checks that node
 * lists, face links and masses still agree. The lower-level steps, cloning, moving one tetrahedron
 * and separating loose fans, are also tested alone.
 */
#include "core/fracture/node_split.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/fracture/fan_split.hpp"
#include "fracture_world.hpp"

namespace vossic::fracture::node_split {
namespace {

using testing::bar;
using testing::breakable_material;
using testing::FractureWorld;
using testing::Mesh;

constexpr double kToughness = 1000.0;

bool holds(const std::vector<TetrahedronIndex>& list, TetrahedronIndex t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

// The invariants every split keeps: incident lists match element corners,
// face links are symmetric and join tetrahedra that share three nodes, and
// every node's mass is a quarter of its incident elements' masses.
void expect_sound(const FractureWorld& world) {
  for (std::size_t t = 0; t < world.elements.size(); ++t) {
    const element::Element& e = world.elements[t];
    for (NodeIndex n : e.nodes) {
      EXPECT_TRUE(holds(world.nodes.incident_tetrahedra[n.as_size()], TetrahedronIndex{std::uint32_t(t)}))
          << "tetrahedron " << t << " missing at node " << n.value;
    }
    for (std::size_t f = 0; f < 4; ++f) {
      // A boundary face has no neighbour and nothing to check.
      if (!e.face_neighbours[f]) continue;
      const element::Element& other = world.elements[e.face_neighbours[f]->as_size()];
      EXPECT_TRUE(std::find(other.face_neighbours.begin(), other.face_neighbours.end(),
                            TetrahedronIndex{std::uint32_t(t)}) != other.face_neighbours.end());
      // Face f is the one opposite corner f, so its nodes are the three other corners, and the
      // linked tetrahedron must hold all of them. A link left over a cut fails here, because one
      // side then holds the clone instead of the original node.
      int shared = 0;
      for (std::size_t c = 0; c < 4; ++c) {
        if (c == f) continue;
        shared += std::find(other.nodes.begin(), other.nodes.end(), e.nodes[c]) != other.nodes.end();
      }
      EXPECT_EQ(shared, 3) << "tetrahedron " << t << " face " << f;
    }
  }
  // The reverse direction: a tetrahedron listed at a node must really have that node as a corner,
  // which catches entries left behind after a move.
  for (std::size_t n = 0; n < world.nodes.size(); ++n) {
    double mass = 0.0;
    for (TetrahedronIndex t : world.nodes.incident_tetrahedra[n]) {
      const element::Element& e = world.elements[t.as_size()];
      EXPECT_TRUE(std::find(e.nodes.begin(), e.nodes.end(), NodeIndex{std::uint32_t(n)}) != e.nodes.end());
      mass += 0.25 * e.mass;
    }
    // The 1 added to the mass keeps the tolerance above zero for a node without tetrahedra, whose
    // expected mass is 0.
    EXPECT_NEAR(world.nodes.masses[n], mass, 1e-12 * (1.0 + mass)) << "node " << n;
  }
}

// A world with one bar and its middle node primed to split across x.
struct BarWorld {
  // The bar has 5 × 3 × 3 = 45 nodes, so the middle node is 22 and the first clone gets index 45.
  // The excess is the separation minus the toughness: zero is still enough to split, a negative
  // value is not.
  FractureWorld world;
  NodeIndex middle;

  explicit BarWorld(double excess = 50.0) {
    const MaterialIndex glass = world.add_material(breakable_material(kToughness));
    world.add_object(bar(4, 2, 2), glass);
    middle = NodeIndex{(2 * 3 + 1) * 3 + 1};  // the node at (2, 1, 1) cubes
    world.nodes.crack_normals[middle.as_size()] = Vector3{1.0, 0.0, 0.0};
    world.nodes.separations[middle.as_size()] = kToughness + excess;
  }
};

// The separation is twice the toughness, so the refusal comes from geometry alone: with the plane
// at x = 0, no tetrahedron lies behind it to form a second fan. The attempt still sets
// SPLIT_THIS_STEP, and that flag is the only change allowed.
TEST(SplitNode, AFanOnOneSideOfTheCrackIsNotSplit) {
  BarWorld b;
  FractureWorld& world = b.world;
  const NodeIndex corner{0};  // every tetrahedron of the corner node lies at x ≥ its x
  world.nodes.crack_normals[0] = Vector3{1.0, 0.0, 0.0};
  world.nodes.separations[0] = 2.0 * kToughness;
  // A full copy, since the context gives split_node the world's elements themselves.
  const std::vector<element::Element> before = world.elements;
  const std::uint32_t flags_before = world.nodes.flags[0];
  candidate_queue::CandidateQueue queue;
  SplitLog log;

  EXPECT_FALSE(split_node(world.context(), queue, corner, log));

  EXPECT_EQ(world.nodes.size(), 45u);
  EXPECT_EQ(world.nodes.flags[0], flags_before | node::SPLIT_THIS_STEP);
  for (std::size_t t = 0; t < before.size(); ++t) {
    EXPECT_EQ(world.elements[t].nodes, before[t].nodes);
    EXPECT_EQ(world.elements[t].face_neighbours, before[t].face_neighbours);
  }
  EXPECT_TRUE(log.changed_tetrahedra.empty());
  EXPECT_TRUE(log.clone_pairs.empty());
  EXPECT_TRUE(queue.empty());
}

TEST(SplitNode, RefusalsLeaveTheMeshAsItWas) {
  struct Case {
    const char* name;
    double excess;     // separation − toughness of the node
    Mesh mesh;
    std::uint32_t node;
    Vector3 normal;
  };
  // Two tetrahedra sharing the face (0, 1, 2) through node 0, one above and
  // one below the crack plane z = 0: after the cut neither keeps a link.
  Mesh pair{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}}, {{0, 1, 2, 3}, {0, 2, 1, 4}}};
  // As written, both tetrahedra have a triple product of +1, so orient swaps their last two
  // corners; (0, 1, 2, 3) becomes (0, 1, 3, 2). The shared face stays the same, though its number
  // in each tetrahedron can change.
  testing::orient(pair);
  Mesh single{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2, 3}}};
  testing::orient(single);
  const Case cases[] = {
      {"separation below toughness", -1.0, bar(4, 2, 2), (2 * 3 + 1) * 3 + 1, {1, 0, 0}},
      {"a pair cut loose", 10.0, pair, 0, {0, 0, 1}},
      {"a single tetrahedron", 10.0, single, 0, {0, 0, 1}},
  };
  // Each case builds a new world, so a flag or clone from one case can't influence the next.
  for (const Case& c : cases) {
    FractureWorld world;
    world.add_object(c.mesh, world.add_material(breakable_material(kToughness)));
    world.nodes.crack_normals[c.node] = c.normal;
    world.nodes.separations[c.node] = kToughness + c.excess;
    const std::vector<element::Element> before = world.elements;
    const std::size_t node_count = world.nodes.size();
    candidate_queue::CandidateQueue queue;
    SplitLog log;
    // Refusals must come before any clone or move, because the node count, corners and face links
    // are all expected to be unchanged afterwards.
    EXPECT_FALSE(split_node(world.context(), queue, NodeIndex{c.node}, log)) << c.name;
    EXPECT_EQ(world.nodes.size(), node_count) << c.name;
    for (std::size_t t = 0; t < before.size(); ++t) {
      EXPECT_EQ(world.elements[t].nodes, before[t].nodes) << c.name;
      EXPECT_EQ(world.elements[t].face_neighbours, before[t].face_neighbours) << c.name;
    }
    // Below the toughness nothing at all happens; other refusals mark the attempt.
    EXPECT_EQ((world.nodes.flags[c.node] & node::SPLIT_THIS_STEP) != 0, c.excess >= 0.0) << c.name;
  }
}

TEST(CloneNode, AnObjectHoldsAtMostFourNodesPerTetrahedron) {
  FractureWorld world;
  Mesh single{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2, 3}}};
  testing::orient(single);
  const MaterialIndex m = world.add_material(breakable_material(kToughness));
  world.add_object(single, m);
  const std::size_t pending = world.islands.pending.size();
  // One tetrahedron allows 4 × 1 = 4 nodes and the object already has 4, so no clone is made. The
  // refusal must also leave the pending list of the islands alone, or it would name a node that
  // does not exist.
  EXPECT_EQ(clone_node(world.context(), NodeIndex{0}), std::nullopt);
  EXPECT_EQ(world.nodes.size(), 4u);
  EXPECT_EQ(world.islands.pending.size(), pending);

  world.add_object(bar(1, 1, 1), m);  // 8 nodes, 6 tetrahedra: room for 16 more
  // Node 4 is the first node of the second object, because node indices run on across objects.
  world.nodes.velocities[4] = Vector3{1, 2, 3};
  world.nodes.flags[4] = node::ASLEEP;
  const std::optional<NodeIndex> clone = clone_node(world.context(), NodeIndex{4});
  ASSERT_TRUE(clone);
  // The clone is appended after the 4 + 8 existing nodes, hence index 12. It copies position and
  // velocity but not the flags: ASLEEP is dropped and only FRACTURE_TRACKED is set.
  EXPECT_EQ(clone->value, 12u);
  EXPECT_EQ(world.nodes.velocities[12], (Vector3{1, 2, 3}));
  EXPECT_EQ(world.nodes.positions[12], world.nodes.positions[4]);
  EXPECT_EQ(world.nodes.flags[12], node::FRACTURE_TRACKED);
  // Mass and incident tetrahedra start empty because they arrive with the tetrahedra moved to the
  // clone; copying the mass would count it twice.
  EXPECT_EQ(world.nodes.masses[12], 0.0);
  EXPECT_TRUE(world.nodes.incident_tetrahedra[12].empty());
  EXPECT_EQ(world.objects[1].nodes.back(), *clone);
  // The clone is registered with its object and left pending, so that a later island update can
  // place it.
  EXPECT_EQ(world.islands.node_objects[12], ObjectIndex{1});
  EXPECT_EQ(world.islands.pending.back(), *clone);
}

TEST(SplitNode, SplitsAnInnerNodeAcrossItsCrackPlane) {
  BarWorld b;
  FractureWorld& world = b.world;
  const double mass_before = world.total_mass();
  candidate_queue::CandidateQueue queue;
  SplitLog log;

  ASSERT_TRUE(split_node(world.context(), queue, b.middle, log));

  ASSERT_FALSE(log.clone_pairs.empty());
  EXPECT_EQ(log.clone_pairs.front().first, b.middle);
  const NodeIndex clone = log.clone_pairs.front().second;
  EXPECT_EQ(clone.value, 45u);
  // A split only divides mass between the node and its clones, so the total may change by rounding
  // alone.
  EXPECT_NEAR(world.total_mass(), mass_before, 1e-12 * mass_before);
  expect_sound(world);

  // The two fans lie on opposite sides of the plane x = 0.2 and no link crosses the cut.
  const double x = world.nodes.positions[b.middle.as_size()].x;
  // These references are taken after the split, when no more clones are added that could move the
  // lists they refer to.
  const std::vector<TetrahedronIndex>& kept = world.nodes.incident_tetrahedra[b.middle.as_size()];
  const std::vector<TetrahedronIndex>& moved = world.nodes.incident_tetrahedra[clone.as_size()];
  ASSERT_FALSE(kept.empty());
  ASSERT_FALSE(moved.empty());
  // The cube grid has a layer of nodes at the plane itself, so no tetrahedron straddles it.
  // Corners on the plane add 0 and the others share one sign, so the sum is never 0 and its sign
  // gives the side.
  auto side = [&](TetrahedronIndex t) {
    double sum = 0.0;
    for (NodeIndex n : world.elements[t.as_size()].nodes) sum += world.nodes.positions[n.as_size()].x - x;
    return sum > 0.0 ? 1 : -1;
  };
  const int kept_side = side(kept.front());
  for (TetrahedronIndex t : kept) EXPECT_EQ(side(t), kept_side) << t.value;
  for (TetrahedronIndex t : moved) {
    EXPECT_EQ(side(t), -kept_side) << t.value;
    for (const auto& link : world.elements[t.as_size()].face_neighbours) {
      if (link) {
        EXPECT_FALSE(holds(kept, *link));
      }
    }
  }
  // The inner node had 24 tetrahedra, and each must end up in exactly one of the two fans, with
  // none lost or listed twice.
  EXPECT_EQ(kept.size() + moved.size(), 24u);

  EXPECT_TRUE(world.nodes.has(b.middle, node::SPLIT_THIS_STEP));
  EXPECT_TRUE(world.nodes.has(clone, node::FRACTURE_TRACKED));
  // Moved tetrahedra have to be logged, but the log may hold others too, so only this direction is
  // checked.
  for (TetrahedronIndex t : moved) EXPECT_TRUE(holds(log.changed_tetrahedra, t));
  EXPECT_FALSE(log.touched_nodes.empty());
}

TEST(SplitNode, TetrahedraOfOneSplitKeyStayTogether) {
  BarWorld b;
  FractureWorld& world = b.world;
  // A copy, because the split takes tetrahedra out of the node's own list while the iterators
  // found below are still used afterwards.
  const std::vector<TetrahedronIndex> fan = world.nodes.incident_tetrahedra[b.middle.as_size()];
  const double x = world.nodes.positions[b.middle.as_size()].x;
  auto offset = [&](TetrahedronIndex t) {
    double sum = 0.0;
    for (NodeIndex n : world.elements[t.as_size()].nodes) sum += world.nodes.positions[n.as_size()].x - x;
    return sum;
  };
  // One tetrahedron ahead of the crack plane and one behind it share a key.
  const auto ahead = std::find_if(fan.begin(), fan.end(), [&](TetrahedronIndex t) { return offset(t) > 0.0; });
  const auto behind = std::find_if(fan.begin(), fan.end(), [&](TetrahedronIndex t) { return offset(t) < 0.0; });
  ASSERT_NE(ahead, fan.end());
  ASSERT_NE(behind, fan.end());
  // Keys start out distinct for each tetrahedron, so sharing one makes these two a group although
  // the crack plane separates them.
  world.elements[behind->as_size()].split_key = world.elements[ahead->as_size()].split_key;
  candidate_queue::CandidateQueue queue;
  SplitLog log;
  ASSERT_TRUE(split_node(world.context(), queue, b.middle, log));
  const element::Element& a = world.elements[ahead->as_size()];
  const element::Element& c = world.elements[behind->as_size()];
  const NodeIndex clone = log.clone_pairs.front().second;
  const bool a_moved = std::find(a.nodes.begin(), a.nodes.end(), clone) != a.nodes.end();
  const bool c_moved = std::find(c.nodes.begin(), c.nodes.end(), clone) != c.nodes.end();
  // The test does not fix which side the pair goes to, only that both hold the clone or neither
  // does.
  EXPECT_EQ(a_moved, c_moved);
  expect_sound(world);
}

// The part of the separation above the toughness is passed on as tensors carried by nodes at the
// crack front. An excess of 50 must give carried xx values that sum to 49.5 over all nodes. An
// excess of 0 still splits the node but leaves no tensor and no CARRIES_TENSOR flag.
TEST(SplitNode, CarriesNinetyNinePercentOfTheExcessToTheCrackFront) {
  for (double excess : {50.0, 0.0}) {
    BarWorld b(excess);
    FractureWorld& world = b.world;
    candidate_queue::CandidateQueue queue;
    SplitLog log;
    ASSERT_TRUE(split_node(world.context(), queue, b.middle, log)) << excess;
    double carried_xx = 0.0;
    int carriers = 0;
    for (std::size_t n = 0; n < world.nodes.size(); ++n) {
      const SymmetricMatrix3& c = world.nodes.carried_tensors[n];
      carried_xx += c.xx;
      // The crack normal is the x axis, so the carried tensor has only an xx part; a value in yy
      // or xy would mean a wrong direction.
      EXPECT_EQ(c.yy, 0.0);
      EXPECT_EQ(c.xy, 0.0);
      EXPECT_EQ(world.nodes.has(NodeIndex{std::uint32_t(n)}, node::CARRIES_TENSOR), c.xx != 0.0) << n;
      carriers += c.xx != 0.0;
    }
    EXPECT_NEAR(carried_xx, 0.99 * excess, 1e-9) << excess;
    EXPECT_EQ(carriers > 0, excess > 0.0);
  }
}

TEST(MoveTetrahedron, MovingAwayAndBackRestoresLinksAndMasses) {
  FractureWorld world;
  world.add_object(bar(2, 1, 1), world.add_material(breakable_material(kToughness)));
  const std::vector<element::Element> before = world.elements;
  // Copied before the clone exists, so the comparison at the end covers the original nodes only
  // and the clone's mass is checked separately.
  const std::vector<double> masses = world.nodes.masses;
  const NodeIndex from{0};
  const TetrahedronIndex t = world.nodes.incident_tetrahedra[0].front();
  // The clone must come first, because move_tetrahedron needs an existing target node.
  // Dereferencing is fine here: 12 tetrahedra allow 48 nodes and the bar has 12.
  const NodeIndex to = *clone_node(world.context(), from);
  SplitLog log;

  move_tetrahedron(world.context(), t, from, to, log);
  EXPECT_EQ(world.nodes.incident_tetrahedra[to.as_size()], std::vector<TetrahedronIndex>{t});
  EXPECT_FALSE(holds(world.nodes.incident_tetrahedra[0], t));
  EXPECT_TRUE(world.nodes.has(to, node::NEIGHBOURS_DIRTY));
  EXPECT_TRUE(world.elements[t.as_size()].has(element::BREAKABLE));
  // A fresh clone has no tetrahedra to take material data from; its toughness and governing
  // material must follow from the one moved to it.
  EXPECT_EQ(world.nodes.toughness[to.as_size()], kToughness);
  EXPECT_EQ(world.nodes.governing_materials[to.as_size()], MaterialIndex{0});
  // The moved tetrahedron now has a different corner, so its links across faces through the old
  // node must be gone while a link across the opposite face can stay.
  expect_sound(world);

  // Putting the corner back makes the faces match again, so the links cut by the first move have
  // to be found and restored in their original places.
  move_tetrahedron(world.context(), t, to, from, log);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(world.elements[i].nodes, before[i].nodes);
    EXPECT_EQ(world.elements[i].face_neighbours, before[i].face_neighbours) << i;
  }
  for (std::size_t n = 0; n < masses.size(); ++n) EXPECT_NEAR(world.nodes.masses[n], masses[n], 1e-15);
  // This is exact, unlike the masses above: a node that has lost its last tetrahedron must hold
  // zero and not a rounding remainder.
  EXPECT_EQ(world.nodes.masses[to.as_size()], 0.0);
  // Each node is logged once, when it first became dirty.
  std::vector<NodeIndex> touched = log.touched_nodes;
  std::sort(touched.begin(), touched.end());
  // Both nodes are touched by both moves, but NEIGHBOURS_DIRTY is still set at the second one and
  // prevents another entry. Sorting brings duplicates together, so adjacent_find would see one.
  EXPECT_EQ(std::adjacent_find(touched.begin(), touched.end()), touched.end());
}

TEST(SplitDisconnectedFans, PiecesMeetingAtACornerGetNodesOfTheirOwn) {
  struct Case {
    const char* name;
    bool object_full;           // an unused vertex fills the object's node budget
    std::size_t expected_clones;
  };
  const Case cases[] = {{"room for a clone", false, 1}, {"object full", true, 0}};
  for (const Case& c : cases) {
    // Two tetrahedra touching only at vertex 0.
    Mesh bowtie{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
                {{0, 1, 2, 3}, {0, 4, 5, 6}}};
    // Two tetrahedra allow 8 nodes. The bowtie has 7, which leaves room for one clone, and this
    // vertex, used by no tetrahedron, takes that place.
    if (c.object_full) bowtie.positions.push_back(Vector3{5, 5, 5});
    testing::orient(bowtie);
    FractureWorld world;
    world.add_object(bowtie, world.add_material(breakable_material(kToughness)));
    SplitLog log;
    fan_split::split_disconnected_fans(world.context(), NodeIndex{0}, log);
    EXPECT_EQ(log.clone_pairs.size(), c.expected_clones) << c.name;
    // Both tetrahedra are reported in either case, even when the full object prevents the clone
    // and the two pieces go on sharing node 0.
    EXPECT_EQ(log.changed_tetrahedra, (std::vector<TetrahedronIndex>{TetrahedronIndex{0}, TetrahedronIndex{1}}))
        << c.name;
    // With a clone, tetrahedron 0 keeps the node and tetrahedron 1 moves, leaving 2 − 1 = 1 here;
    // without one, both stay.
    EXPECT_EQ(world.nodes.incident_tetrahedra[0].size(), 2 - c.expected_clones) << c.name;
    if (c.expected_clones == 1) {
      EXPECT_EQ(world.nodes.incident_tetrahedra[log.clone_pairs[0].second.as_size()],
                std::vector<TetrahedronIndex>{TetrahedronIndex{1}});
    }
    expect_sound(world);
  }
}

// Node 13 is the centre of the 3 × 3 × 3 nodes, (1 · 3 + 1) · 3 + 1. Its 24 tetrahedra can all be
// reached from one another across shared faces, so they form one component and nothing may be
// cloned or logged.
TEST(SplitDisconnectedFans, AFanJoinedThroughFacesStaysWhole) {
  FractureWorld world;
  world.add_object(bar(2, 2, 2), world.add_material(breakable_material(kToughness)));
  SplitLog log;
  fan_split::split_disconnected_fans(world.context(), NodeIndex{13}, log);  // the centre node
  EXPECT_TRUE(log.clone_pairs.empty());
  EXPECT_TRUE(log.changed_tetrahedra.empty());
  EXPECT_EQ(world.nodes.incident_tetrahedra[13].size(), 24u);
}

}  // namespace
}  // namespace vossic::fracture::node_split
