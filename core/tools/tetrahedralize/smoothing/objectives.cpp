#include <cmath>

#include "core/tools/tetrahedralize/badness.hpp"
#include "core/tools/tetrahedralize/smoothing.hpp"

namespace vossic::tools::tetrahedralize::smoothing {
namespace {

// No target size: shape only.
constexpr double kPointSizeless = -1.0;
constexpr double kFaceSizeless = 0.0;
constexpr double kDifferenceStep = 1e-6;

}  // namespace

PointBadness::PointBadness(const Mesh& mesh, std::span<const ElementIndex> elements, PointIndex point, double size) {
  assign(mesh, elements, point, size);
}

void PointBadness::assign(const Mesh& mesh, std::span<const ElementIndex> elements, PointIndex point, double size) {
  position_ = mesh.position(point);
  size_ = size;
  star_.clear();
  star_.reserve(elements.size());
  for (const ElementIndex e : elements) {
    const VolumeElement& element = mesh.volume_elements[e];
    StarElement& cached = star_.emplace_back();
    cached.moving = 0;
    for (int k = 0; k < 4; ++k) {
      cached.corners[k] = mesh.position(element.corners[k]);
      if (element.corners[k] == point) cached.moving |= 1u << k;
    }
    cached.fixed_edges = 0;
    for (int i = 0; i < 6; ++i) {
      const auto [from, to] = badness::kEdgeCorners[i];
      cached.squared_edges[i] = 0.0;
      if (((cached.moving >> from) & 1u) != 0 || ((cached.moving >> to) & 1u) != 0) continue;
      cached.squared_edges[i] = (cached.corners[to] - cached.corners[from]).length_squared();
      cached.fixed_edges |= 1u << i;
    }
  }
}

std::array<Vector3, 4> PointBadness::corner_positions(const StarElement& element, const Vector3& moved) const {
  std::array<Vector3, 4> corners = element.corners;
  for (int k = 0; k < 4; ++k) {
    if ((element.moving >> k) & 1u) corners[k] = moved;
  }
  return corners;
}

double PointBadness::value(const Vector3& offset) const {
  const Vector3 moved = position_ + offset;
  double sum = 0.0;
  for (const StarElement& element : star_) {
    const auto corners = corner_positions(element, moved);
    double squared_edges[6];
    for (int i = 0; i < 6; ++i) {
      const auto [from, to] = badness::kEdgeCorners[i];
      squared_edges[i] = ((element.fixed_edges >> i) & 1u) != 0 ? element.squared_edges[i]
                                                                 : (corners[to] - corners[from]).length_squared();
    }
    sum += badness::tetrahedron_badness(corners, squared_edges, kPointSizeless);
  }
  return sum;
}

std::pair<double, Vector3> PointBadness::value_and_gradient(const Vector3& offset) const {
  const Vector3 moved = position_ + offset;
  double sum = 0.0;
  Vector3 gradient;
  for (const StarElement& element : star_) {
    const auto corners = corner_positions(element, moved);
    sum += badness::tetrahedron_badness(corners, kPointSizeless);
    for (int k = 0; k < 4; ++k) {
      if ((element.moving >> k) & 1u) {
        gradient += badness::tetrahedron_badness_gradient(corners, k, kPointSizeless).gradient;
      }
    }
  }
  return {sum, gradient};
}

Vector3 PointBadness::gradient_at(const Vector3& offset) const {
  const Vector3 moved = position_ + offset;
  Vector3 gradient;
  for (const StarElement& element : star_) {
    const auto corners = corner_positions(element, moved);
    for (int k = 0; k < 4; ++k) {
      if ((element.moving >> k) & 1u) {
        gradient += badness::tetrahedron_badness_gradient(corners, k, kPointSizeless).gradient;
      }
    }
  }
  return gradient;
}

std::pair<double, double> PointBadness::value_and_derivative(const Vector3& offset, const Vector3& direction) const {
  const auto [value, gradient] = value_and_gradient(offset);
  return {value, gradient.dot(direction)};
}

bool PointBadness::gradient_is_negligible(double value, double gradient_norm) const {
  return 0.001 * value / size_ > gradient_norm;
}

double FacePointFunction::value(const Vector3& x) const {
  double sum = 0.0;
  for (const Triangle& t : triangles_) sum += badness::tetrahedron_badness({t[0], t[1], t[2], x}, kFaceSizeless);
  return sum;
}

std::pair<double, Vector3> FacePointFunction::value_and_gradient(const Vector3& x) const {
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
  if (length < 1e-14) return {value(x), 0.0};
  const double step = kDifferenceStep * size_;
  const Vector3 unit = direction / length;
  const double forward = value(x + unit * step);
  const double backward = value(x - unit * step);
  return {value(x), length * (forward - backward) / (2.0 * step)};
}

bool FacePointFunction::gradient_is_negligible(double value, double gradient_norm) const {
  return 1e-8 * value * value > gradient_norm;
}

}  // namespace vossic::tools::tetrahedralize::smoothing
