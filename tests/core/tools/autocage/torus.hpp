#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/mesh/polygon_mesh.hpp"

namespace vossic::tools::autocage {
namespace {

// The torus about the z axis, major radius 1 and minor radius 0.4, with 32
// segments around the axis and 16 around the tube: vertex 16i + j sits at
// angle 2πi/32 around the axis and 2πj/16 around the tube. Each quad gives
// two outward triangles: 512 vertices, 1,024 triangles.
[[maybe_unused]] PolygonMesh torus() {
  constexpr std::uint32_t around = 32, tube = 16;
  PolygonMesh mesh;
  for (std::uint32_t i = 0; i < around; ++i) {
    const double theta = 2.0 * std::numbers::pi * i / around;
    for (std::uint32_t j = 0; j < tube; ++j) {
      const double phi = 2.0 * std::numbers::pi * j / tube;
      const double r = 1.0 + 0.4 * std::cos(phi);
      mesh.positions.push_back({r * std::cos(theta), r * std::sin(theta), 0.4 * std::sin(phi)});
    }
  }
  const auto at = [&](std::uint32_t i, std::uint32_t j) { return (i % around) * tube + j % tube; };
  for (std::uint32_t i = 0; i < around; ++i) {
    for (std::uint32_t j = 0; j < tube; ++j) {
      const std::uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      for (std::uint32_t v : {a, b, c, a, c, d}) mesh.polygon_vertices.push_back(v);
      mesh.polygon_sizes.push_back(3);
      mesh.polygon_sizes.push_back(3);
    }
  }
  return mesh;
}

}  // namespace
}  // namespace vossic::tools::autocage
