#pragma once

#include <array>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "core/tools/tetrahedralize/kernel/badness.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"
#include "core/tools/tetrahedralize/kernel/meshing_error.hpp"
#include "core/tools/tetrahedralize/optimization/optimization.hpp"
#include "core/tools/tetrahedralize/smoothing/point_star.hpp"

namespace vossic::tools::tetrahedralize::smoothing {

// The summed shape badness of a point's elements as a function of an offset
// added to the point's position.
class PointBadness final : public optimization::ObjectiveFunction {
 public:
  // `bounded`: every corner of the star lies within the coordinate bound,
  // which lets value_or_floor stop at an inverted element.
  PointBadness(const Mesh& mesh, std::span<const ElementIndex> elements, PointIndex point, double size,
               bool bounded = false);

  // Takes another point's star in place, reusing the storage: smoothing
  // makes one objective per point, tens of thousands per sweep.
  void assign(const Mesh& mesh, std::span<const ElementIndex> elements, PointIndex point, double size,
              bool bounded = false);

  // The minimiser's questions are inline: it asks them of this type
  // directly, about a million times per mesh.
  double value(const Vector3& offset) const { return star_.value(position_ + offset); }
  std::pair<double, Vector3> value_and_gradient(const Vector3& offset) const override;
  std::pair<double, double> value_and_derivative(const Vector3& offset, const Vector3& direction) const override;
  bool gradient_is_negligible(double value, double gradient_norm) const override {
    return 0.001 * value / size_ > gradient_norm;
  }
  bool derivative_is_gradient_along() const override { return true; }
  double value_at(const Vector3& offset) const override { return value(offset); }
  Vector3 gradient_at(const Vector3& offset) const override { return star_.gradient(position_ + offset); }
  // A flat or inverted element's badness.
  double floor_value() const override { return badness::kFlatBadness; }
  double value_or_floor(const Vector3& offset) const override { return star_.value_or_flat(position_ + offset); }

 private:
  PointStar star_;
  Vector3 position_;
  double size_ = 0.0;
};

// The summed shape badness of the tetrahedra that a point x closes over a
// fan of triangles; derivatives by central differences.
class FacePointFunction final : public optimization::ObjectiveFunction {
 public:
  using Triangle = std::array<Vector3, 3>;

  FacePointFunction(std::vector<Triangle> triangles, double size) : triangles_(std::move(triangles)), size_(size) {}

  double value(const Vector3& x) const;
  std::pair<double, Vector3> value_and_gradient(const Vector3& x) const override;
  std::pair<double, double> value_and_derivative(const Vector3& x, const Vector3& direction) const override;
  bool gradient_is_negligible(double value, double gradient_norm) const override;

 private:
  std::vector<Triangle> triangles_;
  double size_ = 0.0;
};

// One size per point: the local mesh size at the point (at most 1e10) when
// the mesh has one, else the largest cube root of its elements' volumes.
std::vector<double> point_sizes(const Mesh& mesh);

// Moves every free inner point, in point order, to lower the badness of its
// star; a point in an inverted star is first moved into the star's kernel.
// Fails only with code 0 when the flag is found set before a point.
std::expected<void, VolumeMeshingError> smooth_points(Mesh& mesh, const CancelFlag& cancel);

}  // namespace vossic::tools::tetrahedralize::smoothing
