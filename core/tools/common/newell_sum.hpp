#pragma once

#include <span>

#include "core/math/vector3.hpp"

namespace vossic::tools::splinters {

// The sum of p_i x p_(i+1) over the corners in order, the last corner paired
// with the first, each component summed from zero: twice the polygon's
// vector area.
inline Vector3 newell_sum(std::span<const Vector3> corners) {
  Vector3 sum{};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    sum += corners[i].cross(corners[(i + 1) % corners.size()]);
  }
  return sum;
}

// The mean of the corners, summed in order.
inline Vector3 mean(std::span<const Vector3> corners) {
  Vector3 sum{};
  for (const Vector3& p : corners) sum += p;
  return sum / static_cast<double>(corners.size());
}

}  // namespace vossic::tools::splinters
