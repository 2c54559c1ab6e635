#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/tools/tetrahedralize/delaunay/insertion.hpp"
#include "core/tools/tetrahedralize/front/advancing_front.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

// The cleanup after Delaunay insertion: it cuts the tetrahedra that fill the
// start tetrahedron down to those inside the domain that do not cross its
// front. Every removal moves the last tetrahedron into the gap, so the
// survivors' order changes. Open elements are compared as sorted triples,
// so orientation never matters here.
namespace vossic::tools::tetrahedralize::delaunay::cleanup {

using insertion::Tetrahedron;
using Face = std::array<PointIndex, 3>;

// The four faces, face k opposite corner k: (c1, c2, c3), (c2, c0, c3),
// (c0, c1, c3), (c1, c0, c2).
std::array<Face, 4> faces(const Tetrahedron& tetrahedron);

// Removes every tetrahedron at a corner of a flat tetrahedron whose corners
// all lie among the first n points (the start corners excluded).
void remove_degenerate(const Mesh& mesh, std::vector<Tetrahedron>& tetrahedra, std::uint32_t n);
// The open elements (indices, ascending) that no tetrahedron face covers; of
// equal triangles only the last can be listed.
std::vector<std::uint32_t> uncovered_open_elements(const Mesh& mesh, const std::vector<Tetrahedron>& tetrahedra);
// Removes the tetrahedra at the far corners of two uncovered triangles that
// meet at an edge, when those corners are joined by a tetrahedron edge and
// the four points are nearly flat (a quadrilateral split the other way).
void remove_crossed_quadrilaterals(const Mesh& mesh, std::vector<Tetrahedron>& tetrahedra,
                                   const std::vector<std::uint32_t>& uncovered);
// Removes the tetrahedra that an uncovered triangle enters.
void remove_intersecting(const Mesh& mesh, std::vector<Tetrahedron>& tetrahedra,
                         const std::vector<std::uint32_t>& uncovered);
// Removes the parts, separated by the open elements, whose first
// tetrahedron's centroid lies outside the front.
void remove_outer(const Mesh& mesh, const AdvancingFront& front, std::vector<Tetrahedron>& tetrahedra);

}  // namespace vossic::tools::tetrahedralize::delaunay::cleanup
