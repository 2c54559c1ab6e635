/*
 * Keeps boundary loops as rings of indices into one growing node list, so an index stays valid
 * after its node is unlinked. The ear queue and each node's slot mirror each other, which lets a
 * node leave the queue without a search.
 */
#include "core/tools/autocage/boundary_loops.hpp"

#include "core/error/internal_fault.hpp"

namespace vossic::tools::autocage {

BoundaryLoop HoleFilling::new_loop(std::span<const std::size_t> vertices, std::uint32_t id) {
  BoundaryLoop loop;
  loop.id = id;
  loop.length = vertices.size();
  if (vertices.empty()) return loop;
  const std::size_t first = nodes.size();
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    LoopNode node;
    node.vertex = vertices[i];
    node.next = first + (i + 1) % n;
    // Adding n before subtracting keeps the unsigned index from wrapping: with first 10 and n 3,
    // node 10 gets previous 12 and next 11.
    node.previous = first + (i + n - 1) % n;
    nodes.push_back(node);
  }
  loop.head = first;
  return loop;
}

std::vector<std::size_t> HoleFilling::loop_nodes(const BoundaryLoop& loop) const {
  std::vector<std::size_t> out;
  if (!loop.head) return out;
  out.reserve(loop.length);
  std::size_t n = *loop.head;
  for (std::size_t i = 0; i < loop.length; ++i) {
    error::ensure(n < nodes.size(), "loop node out of range");
    out.push_back(n);
    n = nodes[n].next;
  }
  return out;
}

std::vector<std::size_t> HoleFilling::loop_vertices(const BoundaryLoop& loop) const {
  std::vector<std::size_t> out = loop_nodes(loop);
  for (std::size_t& n : out) n = nodes[n].vertex;
  return out;
}

void HoleFilling::enqueue(std::size_t node) {
  nodes[node].slot = ears.size();
  ears.push_back(node);
}

void HoleFilling::dequeue(std::size_t node) {
  const std::optional<std::size_t> slot = nodes[node].slot;
  if (!slot) return;
  error::ensure(*slot < ears.size() && ears[*slot] == node, "ear queue slot out of step");
  const std::size_t last = ears.back();
  ears[*slot] = last;
  nodes[last].slot = *slot;
  ears.pop_back();
  // Must come last: when the node is itself the last entry, the swap above has just written its
  // slot again.
  nodes[node].slot.reset();
}

void HoleFilling::clear_ears() {
  // A slot left set would make a later dequeue fail its check.
  for (std::size_t n : ears) nodes[n].slot.reset();
  ears.clear();
}

void HoleFilling::unlink(BoundaryLoop& loop, std::size_t node) {
  error::ensure(node < nodes.size() && loop.length > 0, "unlinking from an empty loop");
  const std::size_t next = nodes[node].next;
  const std::size_t previous = nodes[node].previous;
  // The node's own links stay as they were; only its neighbours now bypass it.
  nodes[previous].next = next;
  nodes[next].previous = previous;
  --loop.length;
  if (loop.head == node) {
    if (loop.length == 0) {
      loop.head.reset();
    } else {
      loop.head = next;
    }
  }
}

}  // namespace vossic::tools::autocage
