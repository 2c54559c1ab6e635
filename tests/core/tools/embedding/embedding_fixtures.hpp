#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/math/affine_transform.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"
#include "core/tools/embedding/embed_surface.hpp"
#include "core/tools/embedding/surface_embedding.hpp"
#include "core/scene/output/tetrahedron_state.hpp"
#include "core/tools/common/surface_mesh.hpp"
#include "tests/core/tools/kernels/surface_clip/clip_fixtures.hpp"

// Small rest meshes, surfaces and poses shared by the embedding tests.
namespace vossic::tools::embedding::testing {

// One valid tetrahedron: (0,0,0), (1,0,0), (0,0,1), (0,1,0).
inline TetrahedralMesh unit_tetrahedron() {
  return {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 2, 3}}};
}

// Two valid tetrahedra sharing the face z = 0 on nodes 0, 1, 2 (face 3 of
// both): tetrahedron 0 above (apex node 3), tetrahedron 1 below (node 4).
using tools::surface_clip::testing::two_tetrahedra;

// A surface of the given polygons; normals, UV channels and colours only
// when asked for (normals all `normal`).
inline tools::SurfaceMesh surface_of(std::vector<Vector3> positions,
                                     const std::vector<std::vector<std::uint32_t>>& polygons, bool normals = true,
                                     std::size_t uv_channels = 1, bool colours = true,
                                     Vector3 normal = {0, 0, 1}) {
  tools::SurfaceMesh surface = tools::surface_clip::testing::polygon_surface(std::move(positions), polygons);
  const std::size_t corners = surface.polygon_vertices.size();
  surface.uv_channels.resize(uv_channels);
  for (std::size_t c = 0; c < uv_channels; ++c) {
    for (std::size_t k = 0; k < corners; ++k) surface.uv_channels[c].push_back({0.1 * double(k), double(c)});
  }
  for (std::size_t k = 0; k < corners; ++k) {
    if (normals) surface.normals.push_back(normal);
    if (colours) surface.colours.push_back({0.25, 0.5, 0.75, double(k)});
  }
  return surface;
}

// One triangle well inside the unit tetrahedron.
inline tools::SurfaceMesh inner_triangle() {
  return surface_of({{0.1, 0.1, 0.1}, {0.4, 0.1, 0.1}, {0.1, 0.3, 0.2}}, {{0, 1, 2}});
}

// The states of `mesh` with every corner moved by `transform`.
inline std::vector<scene::output::TetrahedronState> states_of(const TetrahedralMesh& mesh,
                                                       const AffineTransform& transform = {}) {
  std::vector<scene::output::TetrahedronState> states;
  for (const auto& nodes : mesh.tetrahedrons) {
    scene::output::TetrahedronState state;
    for (std::size_t k = 0; k < 4; ++k) state.corners[k] = transform.apply(mesh.positions[nodes[k]]);
    states.push_back(state);
  }
  return states;
}

// 90 degrees about x (y goes to z), then (2, 3, 4).
inline AffineTransform turned_and_moved() {
  AffineTransform t;
  t.linear = Matrix3::from_rows({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
  t.translation = {2, 3, 4};
  return t;
}

// Embeds a surface that the test expects to embed (an empty embedding and a
// failure otherwise).
inline SurfaceEmbedding embed(const TetrahedralMesh& rest, const tools::SurfaceMesh& surface, ClipMode mode) {
  auto embedded = embed_surface(rest, surface, {1.0, std::nullopt, mode});
  EXPECT_TRUE(embedded.has_value());
  return embedded ? std::move(*embedded) : SurfaceEmbedding{};
}

}  // namespace vossic::tools::embedding::testing
