#pragma once

#include <vector>

#include "core/tools/tetrahedralize/delaunay/insertion.hpp"
#include "core/tools/tetrahedralize/mesh.hpp"

// Brings the open elements that the Delaunay tetrahedra miss into them,
// edges first, then the triangles. A thin part's walls are seldom Delaunay
// faces (the far wall lies inside their spheres), so without this the front
// would have to build the part's inside from triangles many times longer than
// the part is thick. Each recovery replaces the tetrahedra the missing edge
// or triangle passes through by a cone from one of its own corners, grown
// until that corner sees every face of the cone's base; it is kept only when
// every new tetrahedron is validly oriented by the exact predicate and below
// the library's rule for its size, no open element present before is lost
// and the hole is closed face to face. No point is added.
namespace vossic::tools::tetrahedralize::delaunay::face_recovery {

using insertion::Tetrahedron;

// Works on the tetrahedra of `swap_to_conform` (either orientation); the
// result is validly oriented. Returns the number of open elements recovered.
std::size_t recover_open_elements(const Mesh& mesh, std::vector<Tetrahedron>& tetrahedra);

}  // namespace vossic::tools::tetrahedralize::delaunay::face_recovery
