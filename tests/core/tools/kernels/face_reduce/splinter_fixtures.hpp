#pragma once

#include <cstdint>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/common/splinter_face.hpp"

namespace vossic::tools {
namespace {

// Fixtures shared by the tests of face reduction and T-junction repair.

// The vertex indices of each face, in corner order: what the tests of face
// reduction and T-junction repair compare.
[[maybe_unused]] std::vector<std::vector<std::uint32_t>> vertices_of(const std::vector<splinters::SplinterFace>& faces) {
  std::vector<std::vector<std::uint32_t>> result;
  for (const splinters::SplinterFace& f : faces) {
    result.emplace_back();
    for (const splinters::SplinterCorner& c : f.corners) result.back().push_back(c.vertex);
  }
  return result;
}

// A corner at a vertex whose attributes name that vertex, so copies and blends
// can be traced: colour (v, 0, 0, 1), normal (v mod 2, 0, 1 − v mod 2), one UV
// (v, 10·v) and vertex tetrahedron 100 + v.
[[maybe_unused]] splinters::SplinterCorner traced_corner(std::uint32_t v, const std::vector<Vector3>& positions) {
  splinters::SplinterCorner c;
  c.vertex = v;
  c.clip_corner.position = positions[v];
  c.clip_corner.colour = {double(v), 0, 0, 1};
  c.clip_corner.normal = {double(v % 2), 0, double(1 - v % 2)};
  c.clip_corner.uvs = {{double(v), 10.0 * v}};
  c.vertex_tetrahedron = 100 + v;
  return c;
}

}  // namespace
}  // namespace vossic::tools
