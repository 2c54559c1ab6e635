#pragma once

#include "core/tools/splinter_image/region_graph.hpp"

namespace vossic::tools::splinter_image::straighten {

// Merges away the vertices of degree 2 that lie inside a wall between two
// faces: the two edges become one and the vertex leaves both face loops.
// A vertex stays when the merge would duplicate an edge, and on the outer
// boundary (its first edge has a face on one side only).
void straighten(RegionGraph& graph);

}  // namespace vossic::tools::splinter_image::straighten
