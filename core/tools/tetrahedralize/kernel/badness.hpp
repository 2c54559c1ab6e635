#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::badness {

// The badness of a flat or inverted tetrahedron (not squared).
inline constexpr double kFlatBadness = 1e24;

// The six edges of a tetrahedron as corner pairs, in the order of the
// squared lengths below.
inline constexpr int kEdgeCorners[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// The constants of the measure. The volume factor is slightly smaller in
// magnitude than 1/6; the measure keeps it so that its values stay as they
// were tuned, while the gradient's volume derivative uses the exact −1/6.
inline constexpr double kVolumeFactor = -0.166666666666666;
inline constexpr double kExactVolumeFactor = -1.0 / 6.0;
// Scales the shape term to 1 for the regular tetrahedron.
inline constexpr double kShapeFactor = 0.0080187537;
// 1.5 times the shape factor: the derivative of L^1.5.
inline constexpr double kShapeDerivativeFactor = 0.012028130550000002;
// Below this fraction of L^1.5 the volume counts as flat or inverted.
inline constexpr double kFlatVolumeRatio = 1e-24;

// The shape term F before squaring, from the summed squared edge lengths, the
// scaled volume and the six squared edge lengths.
inline double shape_term(double l, double e, double v, const double (&squared_edges)[6], double h) {
  double f = kShapeFactor * e / v;
  if (h > 0.0) {
    double inverse_sum = 0.0;
    for (const double l2 : squared_edges) inverse_sum += 1.0 / l2;
    f += h * h * inverse_sum + l / (h * h) - 12.0;
  }
  return f;
}

// The badness from the squared edge lengths already known, in kEdgeCorners
// order: bit for bit the value below, for a caller that keeps the lengths of
// edges that do not change. Inline, like the two below: the improvement
// operators call it for every candidate tetrahedron.
inline double tetrahedron_badness(const std::array<Vector3, 4>& corners, const double (&squared_edges)[6], double h) {
  double l = 0.0;
  for (const double squared : squared_edges) l += squared;
  const double e = std::sqrt(l) * l;
  const double v = (corners[1] - corners[0]).dot((corners[2] - corners[0]).cross(corners[3] - corners[0])) * kVolumeFactor;
  if (v <= kFlatVolumeRatio * e) return kFlatBadness;
  const double f = shape_term(l, e, v, squared_edges, h);
  return f * f;
}

// The quality measure that every improvement operator minimises: about 1 for
// the regular tetrahedron whose edges have the target length h (or any
// regular one when h ≤ 0), growing with distortion and with edges away from
// h; 1e24 for a flat or inverted tetrahedron.
inline double tetrahedron_badness(const std::array<Vector3, 4>& corners, double h) {
  double squared_edges[6];
  for (int i = 0; i < 6; ++i) {
    squared_edges[i] = (corners[kEdgeCorners[i][1]] - corners[kEdgeCorners[i][0]]).length_squared();
  }
  return tetrahedron_badness(corners, squared_edges, h);
}

// The badness with no target size of the tetrahedron on four corners read
// in place: bit for bit tetrahedron_badness(corners, 0.0), the same
// operations in the same order, written out for the improvement operators'
// millions of calls, where gathering the corners into an array first cost
// about half of each call in copies and shuffles.
inline double shape_badness(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
  const Vector3 d01 = p1 - p0;
  const Vector3 d02 = p2 - p0;
  const Vector3 d03 = p3 - p0;
  double l = 0.0;
  l += d01.length_squared();
  l += d02.length_squared();
  l += d03.length_squared();
  l += (p2 - p1).length_squared();
  l += (p3 - p1).length_squared();
  l += (p3 - p2).length_squared();
  const double e = std::sqrt(l) * l;
  const double v = d01.dot(d02.cross(d03)) * kVolumeFactor;
  if (v <= kFlatVolumeRatio * e) return kFlatBadness;
  const double f = kShapeFactor * e / v;
  return f * f;
}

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
inline double element_badness(const mesh::Mesh& mesh, const std::array<mesh::PointIndex, 4>& corners, double h) {
  return tetrahedron_badness(
      {mesh.position(corners[0]), mesh.position(corners[1]), mesh.position(corners[2]), mesh.position(corners[3])}, h);
}

}  // namespace vossic::tools::tetrahedralize::badness
