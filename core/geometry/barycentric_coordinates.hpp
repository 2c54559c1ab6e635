#pragma once

#include <array>

namespace vossic::geometry::barycentric_coordinates {

// Four weights, one per tetrahedron corner in corner order, summing to 1.
struct BarycentricCoordinates {
  std::array<double, 4> weights = {0.25, 0.25, 0.25, 0.25};

  constexpr double operator[](int i) const { return weights[i]; }
  constexpr double& operator[](int i) { return weights[i]; }
  constexpr bool operator==(const BarycentricCoordinates&) const = default;
};

}  // namespace vossic::geometry::barycentric_coordinates

namespace vossic {
using geometry::barycentric_coordinates::BarycentricCoordinates;
}
