#pragma once

#include <array>
#include <cstdint>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/mesh/elements.hpp"

namespace vossic::tools::tetrahedralize::mesh {
struct Mesh;
}

namespace vossic::tools::tetrahedralize::badness {

// The badness of a flat or inverted tetrahedron (not squared).
inline constexpr double kFlatBadness = 1e24;

// The quality measure that every improvement operator minimises: about 1 for
// the regular tetrahedron whose edges have the target length h (or any
// regular one when h ≤ 0), growing with distortion and with edges away from
// h; 1e24 for a flat or inverted tetrahedron.
double tetrahedron_badness(std::array<Vector3, 4> corners, double h);

// The six edges of a tetrahedron as corner pairs, in the order of the
// squared lengths below.
inline constexpr int kEdgeCorners[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// The same from the squared edge lengths already known, in kEdgeCorners
// order: bit for bit the value above, for a caller that keeps the lengths
// of edges that do not change.
double tetrahedron_badness(const std::array<Vector3, 4>& corners, const double (&squared_edges)[6], double h);

struct BadnessGradient {
  double value = 0.0;
  // The derivative of the value with respect to the position of one corner.
  Vector3 gradient;
};

// The badness and its gradient with respect to corner k (0 to 3; any other
// value acts as 0). A flat or inverted tetrahedron gives 1e24 and a zero
// gradient.
BadnessGradient tetrahedron_badness_gradient(std::array<Vector3, 4> corners, int k, double h);

// The badness of the tetrahedron on four mesh points; a number out of range
// is an internal fault.
double element_badness(const mesh::Mesh& mesh, const std::array<mesh::PointIndex, 4>& corners, double h);

}  // namespace vossic::tools::tetrahedralize::badness
