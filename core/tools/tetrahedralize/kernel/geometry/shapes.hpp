#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/math/vector3.hpp"
#include "core/mesh/orientation.hpp"

// The measures by which the sliver repair judges a tetrahedron.
namespace vossic::tools::tetrahedralize::flat_tetrahedra {

inline constexpr double kValidBelow = ::vossic::mesh::orientation::kValidBelow;

inline double value(const std::array<Vector3, 4>& p) {
  return ::vossic::mesh::orientation::orientation_value(p[0], p[1], p[2], p[3]);
}

inline double longest_cubed(const std::array<Vector3, 4>& p) {
  double longest = 0.0;
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) longest = std::max(longest, (p[i] - p[j]).length_squared());
  }
  return longest * std::sqrt(longest);
}

// The orientation value over the cube of the longest edge: scale-free, 0 for
// a flat tetrahedron, negative for an inverted one.
inline double shape(const std::array<Vector3, 4>& p) {
  const double cubed = longest_cubed(p);
  return cubed > 0.0 ? -value(p) / cubed : -std::numeric_limits<double>::infinity();
}

// The smallest angle between two faces at an edge, inside the tetrahedron,
// in radians. Each angle is atan2(y, x) of its faces' normals; a cheap
// measure that grows with the angle (y / (x + y), 1 + -x / (y - x) past a
// right angle; it changes no faster than the angle) leaves atan2 to the
// edges within 1e-12 of the least, far wider than either's rounding, so the
// result is the least atan2 of all six to the bit.
inline double smallest_dihedral(const std::array<Vector3, 4>& p) {
  static constexpr std::array<std::array<int, 4>, 6> kEdges{
      {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 3, 0, 1}}};
  std::array<double, 6> ys{};
  std::array<double, 6> xs{};
  std::array<double, 6> measures{};
  double least_measure = std::numeric_limits<double>::infinity();
  bool measured = true;
  for (std::size_t e = 0; e < kEdges.size(); ++e) {
    const auto& [i, j, k, l] = kEdges[e];
    const Vector3 axis = p[j] - p[i];
    const Vector3 a = axis.cross(p[k] - p[i]);
    const Vector3 b = axis.cross(p[l] - p[i]);
    const double y = a.cross(b).length();
    const double x = a.dot(b);
    const double measure = x >= 0.0 ? y / (x + y) : 1.0 + -x / (y - x);
    // A flat or non-finite pair (0 / 0, inf / inf) leaves no measure.
    measured = measured && measure >= 0.0 && measure <= 2.0;
    ys[e] = y;
    xs[e] = x;
    measures[e] = measure;
    least_measure = std::min(least_measure, measure);
  }
  double smallest = std::numeric_limits<double>::infinity();
  for (std::size_t e = 0; e < kEdges.size(); ++e) {
    if (measured && measures[e] > least_measure + 1e-12) continue;
    smallest = std::min(smallest, std::atan2(ys[e], xs[e]));
  }
  return smallest;
}

// The circumcentre relative to p[0]; not finite for a flat tetrahedron.
inline Vector3 circumcentre_offset(const std::array<Vector3, 4>& p) {
  const Vector3 a = p[1] - p[0];
  const Vector3 b = p[2] - p[0];
  const Vector3 c = p[3] - p[0];
  const double denominator = 2.0 * a.dot(b.cross(c));  // twelve times the signed volume
  if (!(denominator != 0.0)) {
    constexpr double kNone = std::numeric_limits<double>::infinity();
    return {kNone, kNone, kNone};
  }
  return (b.cross(c) * a.length_squared() + c.cross(a) * b.length_squared() + a.cross(b) * c.length_squared()) *
         (1.0 / denominator);
}

// The circumradius over the shortest edge (0.61 for the regular
// tetrahedron, unbounded for a flat one); `shortest` receives the corners
// of the shortest edge, the first in corner order among equals.
inline double radius_edge(const std::array<Vector3, 4>& p, std::array<int, 2>& shortest) {
  double length = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      const double l = (p[i] - p[j]).length();
      if (l < length) {
        length = l;
        shortest = {i, j};
      }
    }
  }
  return circumcentre_offset(p).length() / length;
}

}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
