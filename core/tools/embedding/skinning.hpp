#pragma once

#include <array>

#include "core/math/vector3.hpp"
#include "core/tools/embedding/deformed_surface.hpp"
#include "core/tools/embedding/surface_embedding.hpp"

namespace vossic::tools::embedding {

// A point carried by a tetrahedron: its weights applied to the tetrahedron's
// current corners. Single precision throughout: every weight and corner
// coordinate is rounded to float first, and each coordinate is summed as
// (((0 + w0 c0) + w1 c1) + w2 c2) + w3 c3, so that the bits do not depend on
// how the compiler would group or fuse the terms.
inline Float3 skin(const Weights& weights, const std::array<Vector3, 4>& corners) {
  Float3 point{};
  for (int axis = 0; axis < 3; ++axis) {
    float sum = 0.0f;
    for (std::size_t k = 0; k < 4; ++k) {
      const float product = static_cast<float>(weights[k]) * static_cast<float>(corners[k][axis]);
      sum = sum + product;
    }
    point[static_cast<std::size_t>(axis)] = sum;
  }
  return point;
}

inline Vector3 widened(const Float3& point) {
  return {static_cast<double>(point[0]), static_cast<double>(point[1]), static_cast<double>(point[2])};
}

inline Float3 narrowed(const Vector3& point) {
  return {static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z)};
}

}  // namespace vossic::tools::embedding
