#include "core/fracture/fracture.hpp"

#include <optional>

#include "core/error/internal_fault.hpp"
#include "core/fracture/node_split.hpp"
#include "core/fracture/separation_tensor.hpp"
#include "core/material/material.hpp"

namespace vossic::fracture {

namespace {

// Clears the flags of a solved node; false when the node is unbreakable and
// untracked, and so is left alone.
bool start_refresh(NodeIndex node, node::Nodes& nodes) {
  const std::size_t n = node.as_size();
  error::ensure(n < nodes.size(), "a node index lies inside the node arrays");
  const bool unbreakable = nodes.toughness[n] == material::UNBREAKABLE_TOUGHNESS;
  if (unbreakable && (nodes.flags[n] & node::FRACTURE_TRACKED) == 0) return false;
  nodes.flags[n] &= ~(node::SPLIT_THIS_STEP | node::CARRIES_TENSOR);
  return true;
}

}  // namespace

void Fracture::evaluate_solved_node(NodeIndex node, node::Nodes& nodes,
                                    std::span<const element::Element> elements) {
  if (start_refresh(node, nodes)) separation_tensor::evaluate(node, nodes, elements);
  queue_solved_node(node, nodes);
}

void Fracture::refresh_solved_node(NodeIndex node, node::Nodes& nodes,
                                   std::span<const element::Element> elements) {
  if (!start_refresh(node, nodes)) return;
  const std::size_t n = node.as_size();
  // Below the toughness a node's separation is only ever compared with it
  // (queueing; a queued node's split gives up unless it is above), and its
  // crack normal is read only once it is above: a bound under the toughness
  // decides the same as the exact value and spares the decomposition.
  const double bound = separation_tensor::separation_bound(node, nodes, elements);
  if (bound < nodes.toughness[n]) {
    nodes.separations[n] = bound;
    return;
  }
  separation_tensor::evaluate(node, nodes, elements);
}

void Fracture::queue_solved_node(NodeIndex node, const node::Nodes& nodes) {
  const std::size_t n = node.as_size();
  error::ensure(n < nodes.size(), "a node index lies inside the node arrays");
  // An unbreakable node (tracked ones stay up to date for the crack front) never splits.
  if (nodes.toughness[n] == material::UNBREAKABLE_TOUGHNESS) return;
  if (nodes.separations[n] > nodes.toughness[n]) queue.insert(node, nodes.separations[n]);
}

std::uint32_t Fracture::split_candidates(const SplitContext& context, std::uint32_t step) {
  node::Nodes& nodes = context.nodes;
  SplitLog log;
  std::uint32_t splits = 0;
  while (const std::optional<candidate_queue::Candidate> candidate = queue.take_greatest()) {
    const NodeIndex node = candidate->node;
    const std::size_t n = node.as_size();
    error::ensure(n < nodes.size(), "a node index lies inside the node arrays");
    nodes.flags[n] |= node::FRACTURE_TRACKED;
    const std::optional<MaterialIndex> governing = nodes.governing_materials[n];
    if (!governing) continue;

    const std::size_t m = governing->as_size();
    error::ensure(m < context.materials.size(), "a governing material exists");
    if (split_budgets.size() < context.materials.size()) split_budgets.resize(context.materials.size());
    std::optional<SplitBudget>& budget = split_budgets[m];
    if (!budget || budget->step != step) budget = SplitBudget{step, 0};
    if (budget->count >= context.materials[m].splits_per_step) continue;
    // The attempt counts whether or not the split goes through.
    budget->count += 1;
    if (node_split::split_node(context, queue, node, log)) {
      nodes.toughness[n] = material::UNBREAKABLE_TOUGHNESS;
      splits += 1;
    }
  }

  for (NodeIndex touched : log.touched_nodes) {
    if ((nodes.flags[touched.as_size()] & node::NEIGHBOURS_DIRTY) != 0) {
      nodes.rebuild_neighbours(touched, context.elements);
    }
  }
  for (TetrahedronIndex t : log.changed_tetrahedra) {
    error::ensure(t.as_size() < context.elements.size(), "a changed tetrahedron exists");
    element::Element& element = context.elements[t.as_size()];
    if ((element.flags & element::FRACTURE_CHANGED) == 0) {
      element.flags |= element::FRACTURE_CHANGED;
      changed_tetrahedra.push_back(t);
    }
    if (const std::optional<std::size_t> island = context.islands.tetrahedron_island(t)) {
      context.islands.islands[*island].changed = true;
    }
  }
  return splits;
}

}  // namespace vossic::fracture
