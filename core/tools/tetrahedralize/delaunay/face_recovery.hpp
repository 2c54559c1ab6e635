#pragma once

#include <vector>

#include "core/tools/tetrahedralize/delaunay/insertion.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

// Brings the open elements that the Delaunay tetrahedra miss into them,
// edges first, then the triangles. A thin part's walls are seldom Delaunay
// faces (the far wall lies inside their spheres), so without this the front
// would have to build the part's inside from triangles many times longer than
// the part is thick. Each recovery replaces the tetrahedra a missing edge or
// triangle passes through: by a cone from one of its own corners, grown until
// that corner sees every face of the cone's base; or, once the rim of the
// triangle (or of the patch of open elements around it that has its missing
// edges inside) is present, by one cone on each side of it. A side outside
// the domain that no corner sees is left empty (the cleanup drops that side
// anyway); a side inside that no corner sees may take one new inner point
// that does. A change is kept only when every new tetrahedron is validly
// oriented by the exact predicate and below the library's rule for its size,
// none is both very flat and flatter than the tetrahedra it replaces, no open
// element present before is lost and the hole closes face to face.
// The open elements themselves are never split.
namespace vossic::tools::tetrahedralize::delaunay::face_recovery {

using insertion::Tetrahedron;

// Works on the tetrahedra of `swap_to_conform` (either orientation); the
// result is validly oriented. Returns the number of open elements recovered.
std::size_t recover_open_elements(Mesh& mesh, std::vector<Tetrahedron>& tetrahedra);

}  // namespace vossic::tools::tetrahedralize::delaunay::face_recovery
