#pragma once

#include "core/tools/splinter_image/region_graph.hpp"

namespace vossic::tools::splinter_image::cleanup {

// Removes dangling parts of the graph, in this order: lone vertices and
// ends of plain lines (each end giving its position to its neighbour) until
// none is left; ends hanging off junctions of four or more lines; again from
// the start while the ends find something; finally, once, ends hanging off
// three-way junctions, the junction taking the end's position.
void clean_up(RegionGraph& graph);

}  // namespace vossic::tools::splinter_image::cleanup
