#pragma once

#include "scenes/box_mesh.hpp"
#include "tetrahedralize/cages.hpp"

namespace vossic::bench {

// Fills the closed cage with vossic_tetrahedralize (edges near
// `maximum_edge_length`, no density regions, the default anisotropies), as
// a host would mesh a surface it was given. The mesh's node order is the
// tool's: the cage points first, then the points it inserted.
BoxMesh tetrahedralized_mesh(const vossic_bench::Cage& cage, double maximum_edge_length);

// The mesh scaled by `scale` about the origin, turned by `tilt` radians about
// the z axis, then moved by `offset`. Scaling by a positive factor and turning
// keep every tetrahedron's orientation.
BoxMesh placed(const BoxMesh& mesh, double scale, double tilt, VossicVector3 offset);

// The same mesh with its nodes renumbered along a Morton (z-order) curve
// through their positions and its tetrahedra sorted by their lowest new node,
// so that nodes near in space are near in memory, as in a grid's row order.
BoxMesh spatially_ordered(const BoxMesh& mesh);

// The lowest y of the mesh's nodes.
double lowest(const BoxMesh& mesh);

}  // namespace vossic::bench
