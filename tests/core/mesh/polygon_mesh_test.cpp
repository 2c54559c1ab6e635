/*
 * Checks how a flat vertex list is cut into polygons by consecutive sizes, and how one polygon
 * becomes triangles that all share its first corner.
 */
#include "core/mesh/polygon_mesh.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vossic::mesh::polygon_mesh {
namespace {

using Polygons = std::vector<std::vector<std::uint32_t>>;

Polygons collect(const PolygonMesh& mesh) {
  Polygons out;
  for (auto polygon : mesh.polygons()) out.emplace_back(polygon.begin(), polygon.end());
  return out;
}

TEST(PolygonMesh, PolygonsFollowTheSizes) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> vertices;
    Polygons expected;
  };
  // In the second row, size 3 takes vertices 0 to 2 and leaves two for a size of 4, so that
  // polygon is dropped whole, not shortened. In the third row the size 1 would fit, but nothing
  // after a failed polygon is tried.
  const Case cases[] = {
      {"two complete polygons", {3, 4}, {0, 1, 2, 3, 4, 5, 6}, {{0, 1, 2}, {3, 4, 5, 6}}},
      {"ends at a polygon that runs past the vertices", {3, 4}, {0, 1, 2, 3, 4}, {{0, 1, 2}}},
      {"a short first polygon ends everything", {5, 1}, {9, 8, 7}, {}},
      {"a size 0 polygon yields an empty slice", {0, 2, 0}, {4, 5}, {{}, {4, 5}, {}}},
      {"extra vertices are ignored", {2}, {1, 2, 3}, {{1, 2}}},
      {"no polygons", {}, {1, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    PolygonMesh mesh;
    mesh.polygon_sizes = c.sizes;
    mesh.polygon_vertices = c.vertices;
    EXPECT_EQ(collect(mesh), c.expected) << c.name;
  }
}

TEST(PolygonMesh, FanFromTheFirstCorner) {
  const std::vector<std::uint32_t> pentagon = {10, 11, 12, 13, 14};
  EXPECT_EQ(fan_triangles(pentagon),
            (std::vector<std::array<std::uint32_t, 3>>{{10, 11, 12}, {10, 12, 13}, {10, 13, 14}}));
  // A fan has two triangles fewer than corners, so two corners give none.
  const std::vector<std::uint32_t> edge = {1, 2};
  EXPECT_TRUE(fan_triangles(edge).empty());
}

}  // namespace
}  // namespace vossic::mesh::polygon_mesh
