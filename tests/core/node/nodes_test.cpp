/*
 * Exercises per-node state held in parallel arrays that share one index. A node is pushed first,
 * then elements are attached to it, which fills its incident list and adds to its mass.
 * Neighbours, toughness and the governing material are then recomputed on request from that
 * incident list, with the elements and materials passed in by the caller. The remaining tests read
 * values back per corner and derive the sleep state from the flag bits.
 */
#include "core/node/nodes.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/error/internal_fault.hpp"

namespace vossic::node {
namespace {

// The toughness expected where no incident material can break; as the largest finite double, it
// loses a minimum to any smaller toughness.
constexpr double UNBREAKABLE = std::numeric_limits<double>::max();

NodeIndex n(std::uint32_t i) { return NodeIndex(i); }
TetrahedronIndex t(std::uint32_t i) { return TetrahedronIndex(i); }

element::Element element_of(std::array<NodeIndex, 4> corners, std::uint32_t material, double mass = 0) {
  element::Element e;
  e.nodes = corners;
  e.material = MaterialIndex(material);
  e.mass = mass;
  return e;
}

// Everything but the toughness keeps its default, so two such materials have equal split budgets,
// which the governing material test relies on.
Material with_toughness(double toughness) {
  MaterialParameters p;
  p.toughness = toughness;
  return Material::create(p).value();
}

// Six nodes; element 0 = (0, 1, 2, 3), element 1 = (0, 3, 4, 1), attached in that order.
struct TwoElements {
  Nodes nodes;
  std::vector<element::Element> elements;

  explicit TwoElements(std::uint32_t first_material = 0, std::uint32_t second_material = 1) {
    for (int i = 0; i < 6; ++i) nodes.push({double(i), 0, 0});
    elements.push_back(element_of({n(0), n(1), n(2), n(3)}, first_material, 8.0));
    elements.push_back(element_of({n(0), n(3), n(4), n(1)}, second_material, 4.0));
    // The index given to attach must match the position in elements, because the later
    // recomputations find a node's elements there by its incident indices.
    nodes.attach(t(0), elements[0]);
    nodes.attach(t(1), elements[1]);
  }
};

TEST(Nodes, PushAppendsANodeAtRest) {
  Nodes nodes;
  // This extra node makes the expected index 1, so a result stuck at 0 would show.
  nodes.push({9, 9, 9});
  const NodeIndex node = nodes.push({1, 2, 3});
  EXPECT_EQ(node, n(1));
  EXPECT_EQ(nodes.size(), 2u);
  const std::size_t i = node.as_size();
  EXPECT_EQ(nodes.rest_positions[i], (Vector3{1, 2, 3}));
  EXPECT_EQ(nodes.positions[i], (Vector3{1, 2, 3}));
  EXPECT_EQ(nodes.previous_positions[i], (Vector3{1, 2, 3}));
  EXPECT_EQ(nodes.velocities[i], Vector3{});
  EXPECT_EQ(nodes.masses[i], 0.0);
  EXPECT_EQ(nodes.flags[i], 0u);
  EXPECT_TRUE(nodes.incident_tetrahedra[i].empty());
  // A node counts as its own first neighbour, even before any element is attached.
  EXPECT_EQ(nodes.neighbours[i], std::vector<NodeIndex>{node});
  EXPECT_FALSE(nodes.system_rows[i].has_value());
  EXPECT_EQ(nodes.toughness[i], UNBREAKABLE);
  EXPECT_FALSE(nodes.governing_materials[i].has_value());
  EXPECT_EQ(nodes.crack_normals[i], (Vector3{0, 1, 0}));
  EXPECT_EQ(nodes.carried_tensors[i], SymmetricMatrix3{});
  // Every array grows together.
  for (std::size_t size : {nodes.forces.size(), nodes.corrections.size(), nodes.correction_weights.size(),
                           nodes.part_labels.size(), nodes.separations.size()}) {
    EXPECT_EQ(size, 2u);
  }
}

TEST(Nodes, AttachRecordsEachElementOnceWithAQuarterOfItsMass) {
  TwoElements s;
  EXPECT_EQ(s.nodes.incident_tetrahedra[0], (std::vector<TetrahedronIndex>{t(0), t(1)}));
  EXPECT_EQ(s.nodes.incident_tetrahedra[2], (std::vector<TetrahedronIndex>{t(0)}));
  EXPECT_EQ(s.nodes.incident_tetrahedra[4], (std::vector<TetrahedronIndex>{t(1)}));
  EXPECT_TRUE(s.nodes.incident_tetrahedra[5].empty());
  // Element 0 gives 8 / 4 = 2 to each corner and element 1 gives 4 / 4 = 1. Nodes 0, 1 and 3 are
  // on both and get 3, node 2 gets 2, node 4 gets 1, and node 5 is on neither.
  const double expected_masses[] = {3, 3, 2, 3, 1, 0};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(s.nodes.masses[i], expected_masses[i]) << i;

  s.nodes.attach(t(0), s.elements[0]);  // again: the list keeps one entry
  EXPECT_EQ(s.nodes.incident_tetrahedra[0], (std::vector<TetrahedronIndex>{t(0), t(1)}));
}

TEST(Nodes, NeighboursInOrderOfFirstAppearance) {
  // A node shared by (n, a, b, c) and (n, c, d, a).
  Nodes nodes;
  for (int i = 0; i < 5; ++i) nodes.push({});
  const std::vector<element::Element> elements = {element_of({n(0), n(1), n(2), n(3)}, 0),
                                                  element_of({n(0), n(3), n(4), n(1)}, 0)};
  nodes.attach(t(0), elements[0]);
  nodes.attach(t(1), elements[1]);
  // ASLEEP is set as well to show that the rebuild clears only the dirty bit and leaves unrelated
  // flags alone.
  nodes.flags[0] |= NEIGHBOURS_DIRTY | ASLEEP;
  nodes.rebuild_neighbours(n(0), elements);
  EXPECT_EQ(nodes.neighbours[0], (std::vector<NodeIndex>{n(0), n(1), n(2), n(3), n(4)}));
  EXPECT_EQ(nodes.flags[0], ASLEEP);

  // Node 4 is only on element 1, whose corners are 0, 3, 4, 1. The node itself comes first and the
  // others keep corner order, so 3 precedes 1.
  nodes.rebuild_neighbours(n(4), elements);
  EXPECT_EQ(nodes.neighbours[4], (std::vector<NodeIndex>{n(4), n(0), n(3), n(1)}));
}

TEST(Nodes, NeighboursOfANodeWithoutElementsIsItself) {
  Nodes nodes;
  nodes.push({});
  const NodeIndex node = nodes.push({});
  // The list starts with a stale entry for node 0, so the rebuild has to replace the list rather
  // than add to it.
  nodes.neighbours[1] = {n(1), n(0)};
  nodes.flags[1] = NEIGHBOURS_DIRTY;
  nodes.rebuild_neighbours(node, {});
  EXPECT_EQ(nodes.neighbours[1], std::vector<NodeIndex>{node});
  EXPECT_EQ(nodes.flags[1], 0u);
}

TEST(Nodes, ToughnessIsTheSmallestOfTheIncidentMaterials) {
  struct Case {
    const char* what;
    double first, second;
    double expected;
  };
  // A toughness of 0 or below stands for unbreakable, so it must not win the minimum as a plain
  // number: 0 and 2000 give 2000, not 0.
  const Case cases[] = {
      {"unbreakable and 2000", 0, 2000, 2000},
      {"2000 and unbreakable", 2000, 0, 2000},
      {"only unbreakable", 0, -5, UNBREAKABLE},
      {"both breakable", 3000, 700, 700},
  };
  for (const Case& c : cases) {
    TwoElements s;
    const std::vector<Material> materials = {with_toughness(c.first), with_toughness(c.second)};
    s.nodes.update_toughness(n(0), s.elements, materials);  // on both elements
    EXPECT_EQ(s.nodes.toughness[0], c.expected) << c.what;
    s.nodes.update_toughness(n(4), s.elements, materials);  // on the second only
    EXPECT_EQ(s.nodes.toughness[4], materials[1].toughness) << c.what;
  }
}

TEST(Nodes, TheFirstIncidentMaterialGovernsWhenBudgetsAreEqual) {
  // Material indices run against attachment order, so taking the lowest index would fail here.
  // Material 1 governs because element 0 comes first, while the toughness of 100 comes from
  // material 0: the two results are chosen independently.
  TwoElements s(/*first_material=*/1, /*second_material=*/0);
  const std::vector<Material> materials = {with_toughness(100), with_toughness(500)};
  s.nodes.update_toughness(n(0), s.elements, materials);
  EXPECT_EQ(s.nodes.governing_materials[0], MaterialIndex(1));
  EXPECT_EQ(s.nodes.toughness[0], 100.0);

  // A strictly larger budget takes over.
  std::vector<Material> unequal = materials;
  unequal[0].splits_per_step += 1;
  s.nodes.update_toughness(n(0), s.elements, unequal);
  EXPECT_EQ(s.nodes.governing_materials[0], MaterialIndex(0));

  s.nodes.update_toughness(n(5), s.elements, materials);  // no elements
  EXPECT_EQ(s.nodes.toughness[5], UNBREAKABLE);
  EXPECT_FALSE(s.nodes.governing_materials[5].has_value());
}

TEST(Nodes, CornerValuesComeInCornerOrder) {
  Nodes nodes;
  for (int i = 0; i < 4; ++i) nodes.push({double(i), 0, 0});
  // Only the current position moves, so the rest position of node 2 must still read (2, 0, 0)
  // below.
  nodes.positions[2] = {7, 7, 7};
  nodes.velocities[3] = {0, 0, 1};
  // The corners are out of index order: node 3 is corner 0 and node 2 is corner 1, which is where
  // the changed velocity and position must appear.
  const std::array<NodeIndex, 4> corners = {n(3), n(2), n(0), n(1)};
  EXPECT_EQ(nodes.corner_rest_positions(corners),
            (element::Corners{Vector3{3, 0, 0}, Vector3{2, 0, 0}, Vector3{0, 0, 0}, Vector3{1, 0, 0}}));
  EXPECT_EQ(nodes.corner_positions(corners)[1], (Vector3{7, 7, 7}));
  EXPECT_EQ(nodes.corner_velocities(corners)[0], (Vector3{0, 0, 1}));
  // Nodes 0 to 3 exist, so 4 is the first index past the end.
  EXPECT_THROW(nodes.corner_positions({n(0), n(1), n(2), n(4)}), error::InternalFault);
}

TEST(Nodes, IslandStateAndPassiveFollowTheFlags) {
  struct Case {
    std::uint32_t flags;
    std::uint8_t state;
    bool passive;
  };
  // DRIVEN takes precedence over ASLEEP when both are set, and either one makes the node passive.
  // The other flags tried here leave it awake.
  const Case cases[] = {
      {0, STATE_AWAKE, false},
      {NEVER_SLEEP | SPLIT_THIS_STEP, STATE_AWAKE, false},
      {ASLEEP, STATE_ASLEEP, true},
      {DRIVEN, STATE_DRIVEN, true},
      {DRIVEN | ASLEEP, STATE_DRIVEN, true},
  };
  Nodes nodes;
  nodes.push({});
  for (const Case& c : cases) {
    nodes.flags[0] = c.flags;
    EXPECT_EQ(nodes.island_state(n(0)), c.state) << c.flags;
    EXPECT_EQ(nodes.passive(n(0)), c.passive) << c.flags;
  }
}

}  // namespace
}  // namespace vossic::node
