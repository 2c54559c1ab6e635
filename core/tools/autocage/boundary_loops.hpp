#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vossic::tools::autocage {

// One vertex occurrence in a boundary loop. Nodes are never removed from the
// node list, only unlinked from their ring.
struct LoopNode {
  std::optional<std::size_t> slot;  // place in the ear queue, none when not queued
  std::size_t vertex = 0;           // front vertex
  std::size_t next = 0;             // node index
  std::size_t previous = 0;         // node index
  double score = 0.0;               // ear priority: the ear's cosine, −2 once refused
  double cosine = 0.0;              // last computed cosine of the ear angle
};

// A ring of nodes: any node of it as the head, none for an empty loop.
struct BoundaryLoop {
  std::optional<std::size_t> head;
  std::size_t length = 0;
  std::uint32_t id = 0;  // the generation its edges get when handed back to the front
};

// The loop bookkeeping of hole filling: every node ever made and the loops
// on their way through bridging, ear clipping and recovery.
struct HoleFilling {
  std::vector<LoopNode> nodes;           // indexed by creation order
  std::vector<BoundaryLoop> pending;     // waiting for bridging; taken from the end
  std::vector<BoundaryLoop> ear_loops;   // a stack; the last is being ear-clipped
  std::vector<BoundaryLoop> unbridged;   // no bridge found
  std::vector<BoundaryLoop> recovery;    // the front failed on them after a fall back
  std::vector<std::size_t> ears;         // the ear queue of the current ear loop

  // Appends one node per vertex, linked into a ring in list order.
  BoundaryLoop new_loop(std::span<const std::size_t> vertices, std::uint32_t id);
  // The loop's nodes from its head along `next`, `length` of them.
  std::vector<std::size_t> loop_nodes(const BoundaryLoop& loop) const;
  // The loop's vertices in the same order.
  std::vector<std::size_t> loop_vertices(const BoundaryLoop& loop) const;
  // Appends a node to the ear queue.
  void enqueue(std::size_t node);
  // Takes a queued node out of the ear queue; the last entry fills its place.
  void dequeue(std::size_t node);
  // Empties the ear queue.
  void clear_ears();
  // Unlinks a node from its ring: the loop's head moves on (none when the
  // node was alone) and its length drops by one.
  void unlink(BoundaryLoop& loop, std::size_t node);

  std::size_t next(std::size_t node) const { return nodes[node].next; }
  std::size_t previous(std::size_t node) const { return nodes[node].previous; }
  std::size_t vertex(std::size_t node) const { return nodes[node].vertex; }
};

}  // namespace vossic::tools::autocage
