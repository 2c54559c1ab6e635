#pragma once

#include "core/tools/splinter_image/layer_grid.hpp"
#include "core/tools/splinter_image/vertex_detection.hpp"

namespace vossic::tools::splinter_image::trails {

// Follows every line leaving a vertex's cluster to the next vertex it hits
// and adds one edge per pair of vertices so joined; then fills the incident
// lists. Every walked line pixel is erased, so each belongs to at most one
// trail; a trail that reaches no other vertex makes no edge.
void follow_trails(LayerGrid& grid, vertex_detection::DetectedVertices& detected);

}  // namespace vossic::tools::splinter_image::trails
