/*
 * Drives the two stages of fracture on a small bar without running an engine step. Evaluation
 * turns the stresses of the elements around a node into a separation and a crack normal, and
 * queues the node when the separation exceeds its toughness; split_candidates then takes nodes
 * from the queue and splits them. The stages share the node arrays of the world and the queue of
 * the Fracture object, so the split tests can skip evaluation by priming both. The step number
 * passed to split_candidates decides which split budget applies.
 */
#include "core/fracture/fracture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "fracture_world.hpp"

namespace vossic::fracture {
namespace {

using testing::bar;
using testing::breakable_material;
using testing::FractureWorld;

constexpr double kToughness = 1000.0;
// Inner nodes of a bar of 6 × 2 × 2 cubes, at cube corners (2, 1, 1) and (4, 1, 1).
const NodeIndex kLeft{(2 * 3 + 1) * 3 + 1};
// Node ids count z first, then y, then x, with 3 × 3 nodes per x layer, so kLeft is 22 and kRight
// is 40 of the 63 nodes.
const NodeIndex kRight{(4 * 3 + 1) * 3 + 1};

struct BarWorld {
  FractureWorld world;
  Fracture fracture;

  explicit BarWorld(double toughness = kToughness) {
    world.add_object(bar(6, 2, 2), world.add_material(breakable_material(toughness)));
  }

  // Queues a node as if its evaluation had found `separation` across x.
  void prime(NodeIndex node, double separation) {
    // A split reads the normal and the separation from the node arrays, so a queue entry alone
    // would not be enough.
    world.nodes.crack_normals[node.as_size()] = Vector3{1, 0, 0};
    world.nodes.separations[node.as_size()] = separation;
    fracture.queue.insert(node, separation);
  }
};

TEST(EvaluateSolvedNode, UntrackedUnbreakableNodesAreLeftAlone) {
  BarWorld b(0.0);  // toughness 0: unbreakable
  b.world.elements[0].tensile_stress = SymmetricMatrix3{1e6, 0, 0, 0, 0, 0};
  const NodeIndex n = b.world.elements[0].nodes[0];
  // An arbitrary marker that the stress above would not produce: if it survives the call, the
  // separation was not recomputed.
  b.world.nodes.separations[n.as_size()] = 123.0;
  b.world.nodes.flags[n.as_size()] = node::SPLIT_THIS_STEP;
  b.fracture.evaluate_solved_node(n, b.world.nodes, b.world.elements);
  EXPECT_EQ(b.world.nodes.separations[n.as_size()], 123.0);
  EXPECT_EQ(b.world.nodes.flags[n.as_size()], node::SPLIT_THIS_STEP);

  // Once tracked it is kept up to date, yet never queued.
  b.world.nodes.flags[n.as_size()] = node::FRACTURE_TRACKED | node::SPLIT_THIS_STEP | node::CARRIES_TENSOR;
  // The evaluation also resets the per-step flags: SPLIT_THIS_STEP and CARRIES_TENSOR go, and
  // FRACTURE_TRACKED stays.
  b.fracture.evaluate_solved_node(n, b.world.nodes, b.world.elements);
  EXPECT_NE(b.world.nodes.separations[n.as_size()], 123.0);
  EXPECT_EQ(b.world.nodes.flags[n.as_size()], node::FRACTURE_TRACKED);
  EXPECT_TRUE(b.fracture.queue.empty());
}

TEST(EvaluateSolvedNode, AQueuedNodeKeepsItsSeparationUntilItExceedsAgain) {
  BarWorld b;
  // Tension along x in every element pulls the node's surroundings apart;
  // the separation scales with the stress.
  auto load = [&](double scale) {
    for (element::Element& e : b.world.elements) e.tensile_stress = SymmetricMatrix3{scale, 0, 0, 0, 0, 0};
  };
  load(1.0);
  // A separate Fracture measures the separation under unit stress, so the queue of b.fracture is
  // still empty when the checks begin, whatever the measured value is.
  Fracture probe;
  probe.evaluate_solved_node(kLeft, b.world.nodes, b.world.elements);
  const double unit = b.world.nodes.separations[kLeft.as_size()];
  ASSERT_GT(unit, 0.0);
  // With toughness at 4 units the load factors read directly as comparisons: 5 and 6 exceed it, 3
  // does not.
  b.world.nodes.toughness[kLeft.as_size()] = 4.0 * unit;

  load(5.0);
  b.fracture.evaluate_solved_node(kLeft, b.world.nodes, b.world.elements);
  const double queued = b.world.nodes.separations[kLeft.as_size()];
  EXPECT_NEAR(queued, 5.0 * unit, 1e-9 * unit);
  EXPECT_EQ(b.fracture.queue.queued_separation(kLeft), queued);

  load(3.0);
  b.fracture.evaluate_solved_node(kLeft, b.world.nodes, b.world.elements);
  // The node array and the queue now differ on purpose: the node holds the current 3 units, while
  // its queue entry still holds the 5 units that queued it.
  EXPECT_NEAR(b.world.nodes.separations[kLeft.as_size()], 3.0 * unit, 1e-9 * unit);
  EXPECT_EQ(b.fracture.queue.queued_separation(kLeft), queued);

  load(6.0);
  b.fracture.evaluate_solved_node(kLeft, b.world.nodes, b.world.elements);
  // Exceeding again replaces the entry, 5 units by 6, and adds no second one for the same node.
  EXPECT_EQ(b.fracture.queue.queued_separation(kLeft), b.world.nodes.separations[kLeft.as_size()]);
  EXPECT_EQ(b.fracture.queue.size(), 1u);
}

// The cheaper path has two calls: refresh_solved_node stores a value in the node without needing a
// Fracture, and queue_solved_node then decides from that stored value. It may store a bound
// instead of the exact separation as long as the decision is the same. At scale 3.9 the exact
// separation is 3.9 units, so the stored value must lie from 3.9 up to, but not including, 4
// units.
TEST(RefreshSolvedNode, DecidesAsTheExactEvaluationDoes) {
  // Tension along x of `scale` in every element around kLeft, against a
  // toughness of 4 times the exact separation under unit tension.
  struct Case {
    const char* name;
    double scale;
    bool queued;
  };
  const Case cases[] = {
      {"far below the toughness", 0.01, false},
      {"just below the toughness", 3.9, false},
      {"above the toughness", 5.0, true},
      {"no stress", 0.0, false},
  };
  BarWorld unit;
  for (element::Element& e : unit.world.elements) e.tensile_stress = SymmetricMatrix3{1.0, 0, 0, 0, 0, 0};
  unit.fracture.evaluate_solved_node(kLeft, unit.world.nodes, unit.world.elements);
  const double toughness = 4.0 * unit.world.nodes.separations[kLeft.as_size()];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BarWorld exact;
    BarWorld bounded;
    // Each path gets a world of its own, because both write the separation and crack normal of the
    // same node and the results are compared afterwards.
    for (BarWorld* b : {&exact, &bounded}) {
      for (element::Element& e : b->world.elements) e.tensile_stress = SymmetricMatrix3{c.scale, 0, 0, 0, 0, 0};
      b->world.nodes.toughness[kLeft.as_size()] = toughness;
    }
    exact.fracture.evaluate_solved_node(kLeft, exact.world.nodes, exact.world.elements);
    Fracture::refresh_solved_node(kLeft, bounded.world.nodes, bounded.world.elements);
    bounded.fracture.queue_solved_node(kLeft, bounded.world.nodes);

    const double separation = exact.world.nodes.separations[kLeft.as_size()];
    const double stored = bounded.world.nodes.separations[kLeft.as_size()];
    EXPECT_EQ(exact.fracture.queue.size(), c.queued ? 1u : 0u);
    EXPECT_EQ(bounded.fracture.queue.size(), exact.fracture.queue.size());
    if (c.queued) {
      // A queued node is about to be split, so here a bound will not do: separation and normal
      // must match the exact evaluation bit for bit.
      EXPECT_EQ(stored, separation);
      EXPECT_EQ(bounded.world.nodes.crack_normals[kLeft.as_size()], exact.world.nodes.crack_normals[kLeft.as_size()]);
    } else {
      // Never under the exact separation, never over the toughness: a split
      // of a node queued earlier gives up as it would with the exact value.
      EXPECT_GE(stored, separation);
      EXPECT_LT(stored, toughness);
    }
  }
}

// The candidate is well above its toughness, so only the missing material stops it. It still
// leaves the queue, and the node count stays at the 7 × 3 × 3 = 63 nodes of the bar.
TEST(SplitCandidates, ANodeWithoutGoverningMaterialIsDropped) {
  BarWorld b;
  b.prime(kLeft, 2.0 * kToughness);
  b.world.nodes.governing_materials[kLeft.as_size()] = std::nullopt;
  EXPECT_EQ(b.fracture.split_candidates(b.world.context(), 7), 0u);
  EXPECT_TRUE(b.fracture.queue.empty());
  EXPECT_EQ(b.world.nodes.toughness[kLeft.as_size()], kToughness);
  EXPECT_TRUE(b.world.nodes.has(kLeft, node::FRACTURE_TRACKED));
  EXPECT_EQ(b.world.nodes.size(), 63u);
}

TEST(SplitCandidates, TheBudgetGoesToTheGreatestCandidateEachSubstep) {
  BarWorld b;
  b.world.materials[0].splits_per_step = 1;
  // Equal separations: the larger node index is taken first.
  b.prime(kLeft, 1500.0);
  b.prime(kRight, 1500.0);
  EXPECT_EQ(b.fracture.split_candidates(b.world.context(), 7), 1u);
  // A split node becomes unbreakable, whereas the candidate skipped for lack of budget keeps its
  // toughness and can still break later.
  EXPECT_EQ(b.world.nodes.toughness[kRight.as_size()], material::UNBREAKABLE_TOUGHNESS);
  EXPECT_EQ(b.world.nodes.toughness[kLeft.as_size()], kToughness);
  ASSERT_TRUE(b.fracture.split_budgets.size() == 1 && b.fracture.split_budgets[0]);
  EXPECT_EQ(b.fracture.split_budgets[0]->step, 7u);
  EXPECT_EQ(b.fracture.split_budgets[0]->count, 1u);
  // The skipped node is not put back; a later evaluation queues it again.
  EXPECT_FALSE(b.fracture.queue.queued_separation(kLeft));

  // The entry was used up in the previous pass, so the node has to be queued again. Step 8 differs
  // from the step stored in the budget, which therefore starts afresh and allows one more split.
  b.prime(kLeft, 1500.0);
  EXPECT_EQ(b.fracture.split_candidates(b.world.context(), 8), 1u);
  EXPECT_EQ(b.world.nodes.toughness[kLeft.as_size()], material::UNBREAKABLE_TOUGHNESS);
  EXPECT_EQ(b.fracture.split_budgets[0]->step, 8u);
}

TEST(SplitCandidates, ReportsEveryChangedTetrahedronOnceAndMarksItsIsland) {
  BarWorld b;
  // The islands must exist before the split, since the test checks that the bar's island gets
  // marked as changed.
  b.world.engine.update_islands();
  ASSERT_EQ(b.world.islands.islands.size(), 1u);
  b.prime(kLeft, 1500.0);
  b.prime(kRight, 1400.0);
  const double mass = b.world.total_mass();

  EXPECT_EQ(b.fracture.split_candidates(b.world.context(), 1), 2u);

  // This refers to the live list inside Fracture, not to a copy, so it also shows what later
  // passes append.
  const std::vector<TetrahedronIndex>& changed = b.fracture.changed_tetrahedra;
  EXPECT_FALSE(changed.empty());
  EXPECT_EQ(std::set<TetrahedronIndex>(changed.begin(), changed.end()).size(), changed.size());
  for (std::size_t t = 0; t < b.world.elements.size(); ++t) {
    const bool listed = std::find(changed.begin(), changed.end(), TetrahedronIndex{std::uint32_t(t)}) != changed.end();
    // The flag and the list must agree in both directions: a listed tetrahedron carries
    // FRACTURE_CHANGED, and an unlisted one does not.
    EXPECT_EQ(b.world.elements[t].has(element::FRACTURE_CHANGED), listed) << t;
  }
  EXPECT_TRUE(b.world.islands.islands[0].changed);
  for (std::size_t n = 0; n < b.world.nodes.size(); ++n) {
    EXPECT_FALSE(b.world.nodes.flags[n] & node::NEIGHBOURS_DIRTY) << n;
  }
  EXPECT_GT(b.world.nodes.size(), 63u);
  // Clones are limited to four nodes per tetrahedron: 24 cubes of 6 tetrahedra give 144 elements
  // and at most 576 nodes.
  EXPECT_LE(b.world.nodes.size(), 4 * b.world.elements.size());
  EXPECT_NEAR(b.world.total_mass(), mass, 1e-12 * mass);

  // The next island update gives the clones and the moved tetrahedra islands.
  b.world.engine.update_islands();
  for (std::size_t n = 0; n < b.world.nodes.size(); ++n) {
    EXPECT_TRUE(b.world.islands.node_island(NodeIndex{std::uint32_t(n)})) << n;
  }
  for (std::size_t t = 0; t < b.world.elements.size(); ++t) {
    EXPECT_TRUE(b.world.islands.tetrahedron_island(TetrahedronIndex{std::uint32_t(t)})) << t;
  }

  // A second pass over the same step with nothing queued changes nothing more.
  const std::size_t listed = changed.size();
  // The list keeps its entries across passes, so an empty queue must leave its length unchanged
  // rather than clear it.
  EXPECT_EQ(b.fracture.split_candidates(b.world.context(), 1), 0u);
  EXPECT_EQ(b.fracture.changed_tetrahedra.size(), listed);
}

}  // namespace
}  // namespace vossic::fracture
