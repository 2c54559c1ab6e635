/*
 * Computes a tetrahedron's badness together with its derivative by the position of one corner. The
 * corners are reordered so that the moving one comes last; the value is built from the summed
 * squared edges L and the signed volume V, and the gradient follows from theirs by the chain rule.
 */
#include "core/tools/tetrahedralize/kernel/badness.hpp"

#include <cmath>

#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::badness {
namespace {

double triple_product(const std::array<Vector3, 4>& p) { return (p[1] - p[0]).dot((p[2] - p[0]).cross(p[3] - p[0])); }

constexpr auto& kEdges = kEdgeCorners;

}  // namespace

BadnessGradient tetrahedron_badness_gradient(std::array<Vector3, 4> corners, int k, double h) {
  // An even permutation that puts corner k last keeps the sign of V.
  std::array<Vector3, 4> p;
  switch (k) {
    case 3: p = corners; break;
    case 2: p = {corners[1], corners[0], corners[3], corners[2]}; break;
    case 1: p = {corners[2], corners[3], corners[0], corners[1]}; break;
    default: p = {corners[3], corners[2], corners[1], corners[0]}; break;
  }
  const Vector3& q = p[3];
  double squared_edges[6];
  double l = 0.0;
  for (int i = 0; i < 6; ++i) {
    squared_edges[i] = (p[kEdges[i][1]] - p[kEdges[i][0]]).length_squared();
    l += squared_edges[i];
  }
  const double root_l = std::sqrt(l);
  const double e = root_l * l;
  const double v = triple_product(p) * kVolumeFactor;
  // Leaves before the divisions by v below.
  if (v <= kFlatVolumeRatio * e) return {kFlatBadness, Vector3{}};
  const double f = shape_term(l, e, v, squared_edges, h);

  Vector3 grad_l;
  // Only the three edges ending at q change with it.
  for (int i = 0; i < 3; ++i) grad_l += (q - p[i]) * 2.0;
  // V = −1/6 · (q − p0) · ((p1 − p0) × (p2 − p0)).
  const Vector3 grad_v = (p[1] - p[0]).cross(p[2] - p[0]) * kExactVolumeFactor;
  Vector3 grad_f = grad_l * (kShapeDerivativeFactor * root_l / v) - grad_v * (kShapeFactor * e / (v * v));
  if (h > 0.0) {
    for (int i = 0; i < 3; ++i) {
      const Vector3 edge = q - p[i];
      const double l2 = edge.length_squared();
      // Derivative of l2/h² + h²/l2, zero at the target length: h = 2 and l2 = 4 give 1/4 − 4/16 =
      // 0.
      grad_f += edge * ((1.0 / (h * h) - h * h / (l2 * l2)) * 2.0);
    }
  }
  return {f * f, grad_f * (2.0 * f)};
}

}  // namespace vossic::tools::tetrahedralize::badness
