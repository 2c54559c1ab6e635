#include "core/tools/tetrahedralize/badness.hpp"

#include <cmath>

#include "core/tools/tetrahedralize/mesh.hpp"

namespace vossic::tools::tetrahedralize::badness {
namespace {

// The volume factor of the measure. It is slightly smaller in magnitude than
// 1/6; the measure keeps it so that its values stay as they were tuned, while
// the gradient's volume derivative uses the exact −1/6.
constexpr double kVolumeFactor = -0.166666666666666;
constexpr double kExactVolumeFactor = -1.0 / 6.0;
// Scales the shape term to 1 for the regular tetrahedron.
constexpr double kShapeFactor = 0.0080187537;
// 1.5 times the shape factor: the derivative of L^1.5.
constexpr double kShapeDerivativeFactor = 0.012028130550000002;
// Below this fraction of L^1.5 the volume counts as flat or inverted.
constexpr double kFlatVolumeRatio = 1e-24;
constexpr auto& kEdges = kEdgeCorners;

double triple_product(const std::array<Vector3, 4>& p) { return (p[1] - p[0]).dot((p[2] - p[0]).cross(p[3] - p[0])); }

// The shape term F before squaring, from the summed squared edge lengths, the
// scaled volume and the six squared edge lengths.
double shape_term(double l, double e, double v, const double (&squared_edges)[6], double h) {
  double f = kShapeFactor * e / v;
  if (h > 0.0) {
    double inverse_sum = 0.0;
    for (const double l2 : squared_edges) inverse_sum += 1.0 / l2;
    f += h * h * inverse_sum + l / (h * h) - 12.0;
  }
  return f;
}

}  // namespace

double tetrahedron_badness(std::array<Vector3, 4> corners, double h) {
  double squared_edges[6];
  for (int i = 0; i < 6; ++i) squared_edges[i] = (corners[kEdges[i][1]] - corners[kEdges[i][0]]).length_squared();
  return tetrahedron_badness(corners, squared_edges, h);
}

double tetrahedron_badness(const std::array<Vector3, 4>& corners, const double (&squared_edges)[6], double h) {
  double l = 0.0;
  for (const double squared : squared_edges) l += squared;
  const double e = std::sqrt(l) * l;
  const double v = triple_product(corners) * kVolumeFactor;
  if (v <= kFlatVolumeRatio * e) return kFlatBadness;
  const double f = shape_term(l, e, v, squared_edges, h);
  return f * f;
}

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
  if (v <= kFlatVolumeRatio * e) return {kFlatBadness, Vector3{}};
  const double f = shape_term(l, e, v, squared_edges, h);

  Vector3 grad_l;
  for (int i = 0; i < 3; ++i) grad_l += (q - p[i]) * 2.0;
  // V = −1/6 · (q − p0) · ((p1 − p0) × (p2 − p0)).
  const Vector3 grad_v = (p[1] - p[0]).cross(p[2] - p[0]) * kExactVolumeFactor;
  Vector3 grad_f = grad_l * (kShapeDerivativeFactor * root_l / v) - grad_v * (kShapeFactor * e / (v * v));
  if (h > 0.0) {
    for (int i = 0; i < 3; ++i) {
      const Vector3 edge = q - p[i];
      const double l2 = edge.length_squared();
      grad_f += edge * ((1.0 / (h * h) - h * h / (l2 * l2)) * 2.0);
    }
  }
  return {f * f, grad_f * (2.0 * f)};
}

double element_badness(const mesh::Mesh& mesh, const std::array<mesh::PointIndex, 4>& corners, double h) {
  return tetrahedron_badness(
      {mesh.position(corners[0]), mesh.position(corners[1]), mesh.position(corners[2]), mesh.position(corners[3])}, h);
}

}  // namespace vossic::tools::tetrahedralize::badness
