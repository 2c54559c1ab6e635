#pragma once

#include "core/mesh/tetrahedral_mesh.hpp"

// Tetrahedra whose circumradius is more than twice their shortest edge sit
// mostly along the cage, where an inner point came close to a cage point or
// to another inner point. This pass merges such points, keeping the cage.
namespace vossic::tools::tetrahedralize::short_edges {

// Collapses the shortest edge of each tetrahedron above radius-edge ratio 2
// by merging its inner end into the other end, where every changed
// tetrahedron is exactly validly oriented with its orientation value below
// −1e-9, fewer tetrahedra around the merged point stay above the ratio, the
// smallest dihedral angle among them does not fall, and no face comes to
// have three tetrahedra. Cage points and the cage's triangles stay; merged
// inner points go and the others keep their order, as do the kept
// tetrahedra, the changed ones following.
void collapse_short_edges(TetrahedralMesh& mesh);

}  // namespace vossic::tools::tetrahedralize::short_edges
