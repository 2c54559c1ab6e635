#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/index/index.hpp"

namespace vossic::island::wake {

// The glue bonds as the waking code sees them: a flood that reaches a glued
// element crosses to the elements glued to it, and objects that take part in
// any glue bond wake by radius instead of by whole pieces.
struct Glue {
  // Per element, the elements glued to it, in contact key order (active
  // contacts first, then parked ones).
  std::map<TetrahedronIndex, std::vector<TetrahedronIndex>> links;
  // Every object owning an element of some glue contact.
  std::set<ObjectIndex> objects;

  // The elements glued to `tetrahedron`; empty when it has none.
  const std::vector<TetrahedronIndex>& linked(TetrahedronIndex tetrahedron) const;
};

// The elements already reached by the wakes of one operation, shared by all
// of them so that no element is processed twice. An element is marked seen
// when it is put on the queue.
struct Visited {
  std::vector<std::uint8_t> seen;          // one byte per element of the scene, 1 once reached
  std::vector<TetrahedronIndex> queue;     // reached elements in the order they were reached

  // Nothing seen yet, for a scene of `element_count` elements.
  explicit Visited(std::size_t element_count) : seen(element_count, 0) {}

  bool is_seen(TetrahedronIndex tetrahedron) const { return seen[tetrahedron.as_size()] != 0; }

  // Marks the element seen and queues it; false (and nothing changes) when
  // it was seen already.
  bool visit(TetrahedronIndex tetrahedron);
};

}  // namespace vossic::island::wake
