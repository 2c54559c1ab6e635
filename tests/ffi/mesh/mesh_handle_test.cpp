/*
 * Follows a mesh handle through its life: into_handle makes it from a core mesh, a view call fills
 * a record with counts and pointers to the handle's arrays, and destroy ends it. The pointers are
 * borrowed, so the tests read them before destroying the handle. Empty meshes and a null handle
 * cover the edges of that contract.
 */
#include <gtest/gtest.h>

#include "ffi/boundary/handle.hpp"
#include "ffi/mesh/polygon_mesh.hpp"
#include "ffi/mesh/tetrahedral_mesh.hpp"
#include "ffi/mesh/triangle_mesh.hpp"

namespace vossic::ffi::mesh {
namespace {

TEST(MeshHandles, ViewsLendTheHandlesArrays) {
  TetrahedralMesh core{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1.5}}, {{0, 1, 2, 3}}};
  VossicTetrahedralMesh* handle = boundary::into_handle<VossicTetrahedralMesh>(core);
  VossicTetrahedralMeshView view{};
  // ASSERT rather than EXPECT, because the lines below follow pointers that are only filled in
  // when the call succeeds.
  ASSERT_EQ(vossic_tetrahedral_mesh_view(handle, &view), VOSSIC_STATUS_OK);
  ASSERT_EQ(view.position_count, 4u);
  EXPECT_EQ(view.positions[3].z, 1.5);
  ASSERT_EQ(view.tetrahedron_count, 1u);
  // The count is in tetrahedrons but the array is flat, four indices each, so element 3 is the
  // last corner of the first one.
  EXPECT_EQ(view.tetrahedrons[3], 3u);
  // The same arrays on every call: filling a view allocates nothing.
  VossicTetrahedralMeshView again{};
  ASSERT_EQ(vossic_tetrahedral_mesh_view(handle, &again), VOSSIC_STATUS_OK);
  EXPECT_EQ(again.positions, view.positions);
  EXPECT_EQ(again.tetrahedrons, view.tetrahedrons);
  vossic_tetrahedral_mesh_destroy(handle);

  tools::triangle_mesh::TriangleMesh triangles{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}}};
  VossicTriangleMesh* triangle_handle = boundary::into_handle<VossicTriangleMesh>(triangles);
  VossicTriangleMeshView triangle_view{};
  ASSERT_EQ(vossic_triangle_mesh_view(triangle_handle, &triangle_view), VOSSIC_STATUS_OK);
  ASSERT_EQ(triangle_view.triangle_count, 2u);
  // Three indices per triangle, so element 3 opens the second triangle, {2, 1, 0}, and must be 2.
  EXPECT_EQ(triangle_view.triangles[3], 2u);
  EXPECT_EQ(triangle_view.positions[1].x, 1.0);
  vossic_triangle_mesh_destroy(triangle_handle);

  // The second list holds corners per polygon and the third all corner indices end to end. Winding
  // the triangle backwards makes its first index 2, which an array filled in plain counting order
  // would not match.
  PolygonMesh polygons{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3}, {2, 1, 0}};
  VossicPolygonMesh* polygon_handle = boundary::into_handle<VossicPolygonMesh>(polygons);
  VossicPolygonMeshView polygon_view{};
  ASSERT_EQ(vossic_polygon_mesh_view(polygon_handle, &polygon_view), VOSSIC_STATUS_OK);
  EXPECT_EQ(polygon_view.polygon_size_count, 1u);
  EXPECT_EQ(polygon_view.polygon_sizes[0], 3u);
  EXPECT_EQ(polygon_view.polygon_vertex_count, 3u);
  EXPECT_EQ(polygon_view.polygon_vertices[0], 2u);
  EXPECT_EQ(polygon_view.positions[2].y, 1.0);
  vossic_polygon_mesh_destroy(polygon_handle);
}

TEST(MeshHandles, EmptyArraysAreLentWithNonNullPointers) {
  VossicTetrahedralMesh* handle = boundary::into_handle<VossicTetrahedralMesh>(TetrahedralMesh{});
  VossicTetrahedralMeshView view{};
  ASSERT_EQ(vossic_tetrahedral_mesh_view(handle, &view), VOSSIC_STATUS_OK);
  EXPECT_EQ(view.position_count, 0u);
  // An empty std::vector may return null from data(), so this does not follow from lending the
  // vector's own pointer.
  EXPECT_NE(view.positions, nullptr);
  EXPECT_EQ(view.tetrahedron_count, 0u);
  EXPECT_NE(view.tetrahedrons, nullptr);
  vossic_tetrahedral_mesh_destroy(handle);
}

TEST(MeshHandles, FailedViewLeavesTheRecordUntouched) {
  VossicPolygonMesh* handle = boundary::into_handle<VossicPolygonMesh>(PolygonMesh{});
  VossicPolygonMeshView view{};
  // An arbitrary marker: if the failing call cleared or partly filled the record, the 77 would be
  // gone.
  view.position_count = 77;
  EXPECT_EQ(vossic_polygon_mesh_view(nullptr, &view), VOSSIC_STATUS_NULL_POINTER);
  EXPECT_STREQ(vossic_last_error_message(), "mesh is null");
  EXPECT_EQ(view.position_count, 77u);
  vossic_polygon_mesh_destroy(handle);
}

}  // namespace
}  // namespace vossic::ffi::mesh
