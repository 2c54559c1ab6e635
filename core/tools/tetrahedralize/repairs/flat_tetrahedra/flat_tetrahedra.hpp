#pragma once

#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"

// A finished mesh can keep tetrahedra whose orientation value is above the
// library's rule for a valid element (−1e-9), so that a scene refuses it:
// slivers lying flat on a nearly planar piece of the cage (four cage points
// coplanar up to rounding: a planar CAD face, a strip of a cylinder), and
// small ones between inner points placed too close together. This pass
// removes them locally, keeping the cage's triangles exactly as given.
namespace vossic::tools::tetrahedralize::flat_tetrahedra {

// Replaces each such tetrahedron where a local change improves it: first by
// removing one of its inner edges (the edge's shell becomes two fans over the
// ring around it), else by carving it with its neighbours (growing where the
// new point does not see the hole's faces) and refilling the hole from one
// new inner point, which also takes the place of the inner points carved out.
// A change is made only when every new tetrahedron is exactly validly
// oriented, fewer of them are above −1e-9 than before and the worst shape
// stays fair. What these leave is tried last with a point held just above
// the cluster's cage faces (or amid its inner points), the hole taking in
// whatever that point does not see, and with refills that clear every
// tetrahedron above −1e-9 at some cost in shape but none in the mesh's
// smallest dihedral angle. Small, well shaped tetrahedra are left alone when the whole
// mesh is that small. The cage points keep their places at the front and the
// kept tetrahedra their order; new points and tetrahedra follow. A mesh with
// every value below −1e-9 is left untouched. A cluster of flat tetrahedra
// larger than any hole a refill carves is left as it is. `cancel` is polled
// before each repair: false when it was found set (the mesh is then half
// repaired and must be dropped).
bool remove_flat_tetrahedra(TetrahedralMesh& mesh, const CancelFlag& cancel);

}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
