#pragma once

#include <limits>
#include <utility>

#include "core/math/vector3.hpp"

namespace vossic::tools::tetrahedralize::optimization {

// A function of one point that the quasi-Newton minimiser lowers.
class ObjectiveFunction {
 public:
  virtual ~ObjectiveFunction() = default;

  // The value and its gradient at x.
  virtual std::pair<double, Vector3> value_and_gradient(const Vector3& x) const = 0;
  // The value at x and its derivative along the direction.
  virtual std::pair<double, double> value_and_derivative(const Vector3& x, const Vector3& direction) const = 0;
  // The minimiser's early stop: whether the gradient norm is small against
  // the objective's value at the point (each objective scales it its own
  // way); the minimiser passes the value it already has.
  virtual bool gradient_is_negligible(double value, double gradient_norm) const = 0;
  // True when value_and_derivative gives exactly value_and_gradient's value
  // and its gradient's dot product with the direction: a line search then
  // keeps the gradient of its last point instead of evaluating it again.
  virtual bool derivative_is_gradient_along() const { return false; }
  // The value alone and the gradient alone at x, each bit for bit what
  // value_and_gradient gives: a line search asks for the gradient only where
  // it needs the slope, since most points it tries are too far and need only
  // the value.
  virtual double value_at(const Vector3& x) const { return value_and_gradient(x).first; }
  virtual Vector3 gradient_at(const Vector3& x) const { return value_and_gradient(x).second; }
  // A value that many of the objective's values reach or pass, and that it
  // can often show cheaply (infinity when there is none); and the value at x,
  // or the floor itself where the value is shown to be at least the floor
  // and a number. A line search that only needs to know the value is that
  // large skips the rest of the work.
  virtual double floor_value() const { return std::numeric_limits<double>::infinity(); }
  virtual double value_or_floor(const Vector3& x) const { return value_at(x); }
};

}  // namespace vossic::tools::tetrahedralize::optimization
