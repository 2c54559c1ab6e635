#pragma once

#include "core/tools/autocage/input_surface.hpp"
#include "core/tools/common/triangle_mesh.hpp"

namespace vossic::tools::autocage {

// Triangles of a cage whose smallest angle is below this (degrees) are
// reshaped: a tetrahedral mesh filled into the cage inherits them as slivers.
inline constexpr double kThinTriangleAngle = 10.0;
// Edges where the angle inside the cage between their two triangles is below
// this (degrees) are opened: the tetrahedra at such an edge share that
// angle, and one of 10° to 20° split between two of them still leaves
// slivers.
inline constexpr double kThinFoldAngle = 20.0;

// Reshapes thin cage triangles: each takes the flip of one of its edges
// that raises the smallest angle of the two faces on it most, else the
// collapse of one of its edges onto an end, else a move of one of its
// corners (out along its normal, from where it is or from the mean of its
// neighbours) that raises the smallest angle of the faces around most. A
// change is kept only when every rewritten face keeps the gap from the
// input, turns at most 60° from what it replaces and crosses no other cage
// face, and no input or cage corner lies in the tetrahedra the surface
// sweeps through. The cage stays closed and turned the same way; vertices
// other than those moved or dropped keep their positions and order. Then
// each thin fold (an edge whose inner angle is below kThinFoldAngle) takes
// the flip of the edge, the collapse of it or the move of one of its four
// corners that opens the edges of the rewritten faces most, under the same
// checks (a flipped fold instead needs each far corner inside the other
// face's plane: the flip cuts a tetrahedron off) and without making a
// triangle thin. Works in the input surface's normalised units.
void reshape_thin_triangles(triangle_mesh::TriangleMesh& cage, const InputSurface& surface, double gap);

// The smallest corner angle of a triangle, in degrees (0 for a degenerate one).
double smallest_angle(const Vector3& a, const Vector3& b, const Vector3& c);

}  // namespace vossic::tools::autocage
