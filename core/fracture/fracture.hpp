#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/element/element.hpp"
#include "core/fracture/candidate_queue.hpp"
#include "core/fracture/split_context.hpp"
#include "core/index/index.hpp"
#include "core/node/nodes.hpp"

namespace vossic::fracture {

// Split attempts made for the nodes one material governs in one substep.
struct SplitBudget {
  std::uint32_t step = 0;   // the engine's step counter value of the substep
  std::uint32_t count = 0;  // attempts made in that substep
};

// The fracture state of one engine: the nodes waiting to be split, the split
// budgets per material and the tetrahedra fracture changed in the current step.
struct Fracture {
  std::vector<std::optional<SplitBudget>> split_budgets;  // one slot per MaterialIndex; empty until used
  std::vector<TetrahedronIndex> changed_tetrahedra;       // changed since the scene last took the list; each once
  candidate_queue::CandidateQueue queue;                  // nodes whose separation exceeded their toughness

  // Called for every node of a solved system once the stress parts of the
  // system's elements are up to date: re-evaluates the node (unless it is
  // unbreakable and has never been tracked) and queues it when its separation
  // is above its toughness. Clears SPLIT_THIS_STEP and CARRIES_TENSOR first, so
  // a carried tensor counts only until the node's next solve. A node whose new
  // separation is not above its toughness keeps any earlier queue entry.
  // Same as refresh_solved_node followed by queue_solved_node.
  void evaluate_solved_node(NodeIndex node, node::Nodes& nodes, std::span<const element::Element> elements);

  // The first half of evaluate_solved_node: clears the flags and recomputes the
  // node's separation and crack normal. When a bound shows the separation is
  // below the toughness, the bound is stored as the separation instead and the
  // crack normal is left as it was: either way the node is queued, and a queued
  // node split, exactly when the exact evaluation would have it. Writes only
  // the node's own entries and reads the elements, so distinct nodes may be
  // refreshed at the same time.
  static void refresh_solved_node(NodeIndex node, node::Nodes& nodes, std::span<const element::Element> elements);
  // The second half: queues the refreshed node when it is breakable and its
  // separation is above its toughness. Called in node order, so the queue sees
  // the same operations whatever ran the refreshes.
  void queue_solved_node(NodeIndex node, const node::Nodes& nodes);

  // The pass of splits at the end of a substep: takes the candidates greatest
  // first and splits each within its governing material's budget for the
  // substep `step`, including nodes queued by the splits themselves. A split
  // node becomes unbreakable. Afterwards rebuilds the neighbour lists the
  // splits left out of date, adds every changed tetrahedron once to
  // `changed_tetrahedra` (flag FRACTURE_CHANGED) and marks its island changed.
  // Returns the number of nodes split.
  std::uint32_t split_candidates(const SplitContext& context, std::uint32_t step);
};

}  // namespace vossic::fracture
