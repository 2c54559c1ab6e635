#pragma once

#include "core/mesh/polygon_mesh.hpp"
#include "core/tools/splinter_image/region_graph.hpp"

namespace vossic::tools::splinter_image::extrusion {

// The cage: every face of the graph as a closed prism between z = top_z and
// z = top_z − depth. Positions: the live vertices in order at the top, then
// the same at the bottom. Polygons: the tops (loop order), the bottoms
// (reverse loop order), then one side quadrilateral per edge side that has a
// face, so a wall between two faces carries two opposite quadrilaterals.
PolygonMesh extrude(const RegionGraph& graph, double top_z, double depth);

}  // namespace vossic::tools::splinter_image::extrusion
