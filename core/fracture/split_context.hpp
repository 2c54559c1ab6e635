#pragma once

#include <span>
#include <utility>
#include <vector>

#include "core/element/element.hpp"
#include "core/index/index.hpp"
#include "core/island/island.hpp"
#include "core/material/material.hpp"
#include "core/node/nodes.hpp"
#include "core/object/object.hpp"

namespace vossic::fracture {

// The parts of the engine that node splitting reads and changes. Splitting
// appends nodes (clones) and moves elements between nodes, so the node arrays,
// the element list, the objects' node lists and the islands' node tables all
// change together.
struct SplitContext {
  node::Nodes& nodes;                              // all nodes; clones are appended
  std::vector<element::Element>& elements;         // all elements, by TetrahedronIndex
  std::vector<object::Object>& objects;            // all objects, by ObjectIndex
  std::span<const Material> materials;             // all materials, by MaterialIndex
  island::Islands& islands;                        // node-to-object map, pending nodes, changed marks
};

// What one pass of splits did, in the order it happened; read at the end of
// the pass to rebuild neighbour lists and report changed tetrahedra.
struct SplitLog {
  std::vector<TetrahedronIndex> changed_tetrahedra;           // may hold a tetrahedron several times
  std::vector<std::pair<NodeIndex, NodeIndex>> clone_pairs;   // (split node, its new clone)
  std::vector<NodeIndex> touched_nodes;                       // nodes as they gained NEIGHBOURS_DIRTY
};

}  // namespace vossic::fracture
