/*
 * Supplies point smoothing with badness values and their slopes. PointBadness takes offsets from
 * the point's position at assignment and hands the moved point to its star, which has analytic
 * gradients. FacePointFunction takes positions and sums the badness of the tetrahedra that join
 * its triangles to the point, with slopes from central differences.
 */
#include <cmath>

#include "core/tools/tetrahedralize/kernel/badness.hpp"
#include "core/tools/tetrahedralize/smoothing/smoothing.hpp"

namespace vossic::tools::tetrahedralize::smoothing {
namespace {

// No target size: shape only.
constexpr double kFaceSizeless = 0.0;
constexpr double kDifferenceStep = 1e-6;

}  // namespace

PointBadness::PointBadness(const Mesh& mesh, std::span<const ElementIndex> elements, PointIndex point, double size,
                           bool bounded) {
  assign(mesh, elements, point, size, bounded);
}

// The star copies the corner positions, so after a corner moves in the mesh the object must be
// assigned again.
void PointBadness::assign(const Mesh& mesh, std::span<const ElementIndex> elements, PointIndex point, double size,
                          bool bounded) {
  position_ = mesh.position(point);
  size_ = size;
  star_.assign(mesh, elements, point, bounded);
}

std::pair<double, Vector3> PointBadness::value_and_gradient(const Vector3& offset) const {
  const Vector3 moved = position_ + offset;
  return {star_.value(moved), star_.gradient(moved)};
}

// The direction is not normalised, so the derivative grows with its length.
std::pair<double, double> PointBadness::value_and_derivative(const Vector3& offset, const Vector3& direction) const {
  const auto [value, gradient] = value_and_gradient(offset);
  return {value, gradient.dot(direction)};
}

double FacePointFunction::value(const Vector3& x) const {
  double sum = 0.0;
  for (const Triangle& t : triangles_) sum += badness::tetrahedron_badness({t[0], t[1], t[2], x}, kFaceSizeless);
  return sum;
}

std::pair<double, Vector3> FacePointFunction::value_and_gradient(const Vector3& x) const {
  // The step scales with size_, which must not be zero because the difference is divided by it.
  const double step = kDifferenceStep * size_;
  Vector3 gradient;
  for (int axis = 0; axis < 3; ++axis) {
    Vector3 offset;
    offset[axis] = step;
    const double forward = value(x + offset);
    const double backward = value(x - offset);
    gradient[axis] = (forward - backward) / (2.0 * step);
  }
  return {value(x), gradient};
}

std::pair<double, double> FacePointFunction::value_and_derivative(const Vector3& x, const Vector3& direction) const {
  const double length = direction.length();
  // Too short to normalise: the slope is taken as zero before the division.
  if (length < 1e-14) return {value(x), 0.0};
  const double step = kDifferenceStep * size_;
  const Vector3 unit = direction / length;
  // Probing along the unit vector keeps the step independent of the direction's length; the length
  // multiplies the slope afterwards.
  const double forward = value(x + unit * step);
  const double backward = value(x - unit * step);
  return {value(x), length * (forward - backward) / (2.0 * step)};
}

bool FacePointFunction::gradient_is_negligible(double value, double gradient_norm) const {
  // The threshold grows with the square of the value: at 100, a norm below 1e-4 is negligible.
  return 1e-8 * value * value > gradient_norm;
}

}  // namespace vossic::tools::tetrahedralize::smoothing
