/* Boundary faces, face corners and material regions through the public header. */
#include <stdint.h>

#include "check.h"
#include "vossic.h"

/* Checks boundary masks, face corners and material regions on small meshes whose answers can be
   worked out by hand. The mask and region queries hand back a result object: the test creates it,
   reads its array through a second call and then destroys it. Their inputs are views and regions
   that point into the static arrays here. Failing calls are given several faults at once to pin
   down the order of the checks. */
static const VossicVector3 two_tets_positions[5] = {
    {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 1}};
/* Tetrahedron 0 is valid (negative orientation); tetrahedron 1 shares the face (1, 2, 3). */
static const uint32_t two_tets[8] = {0, 1, 2, 3, 4, 1, 3, 2};

/* Takes the first tetrahedron_count tetrahedra of the static list, so 0 gives an empty mesh with
   valid pointers. All 5 positions are passed each time, which leaves position 4 unused when the
   count is 1. */
static VossicTetrahedralMeshView tet_view(size_t tetrahedron_count) {
  VossicTetrahedralMeshView view = {two_tets_positions, 5, two_tets, tetrahedron_count};
  return view;
}

static void test_boundary_faces(void) {
  VossicTetrahedralMeshView one = tet_view(1);
  VossicBoundaryFaces* faces = NULL;
  CHECK(vossic_boundary_faces(&one, &faces) == VOSSIC_STATUS_OK);
  const uint8_t* masks = NULL;
  size_t count = 0;
  CHECK(vossic_boundary_faces_masks(faces, &masks, &count) == VOSSIC_STATUS_OK);
  /* One bit per face, set when the face is on the boundary. A lone tetrahedron has all four,
     binary 1111, which is 15. */
  CHECK(count == 1 && masks[0] == 15);
  const uint8_t* again = NULL;
  /* A second read must give the same address, so reading does not build a new array. */
  CHECK(vossic_boundary_faces_masks(faces, &again, &count) == VOSSIC_STATUS_OK && again == masks);
  CHECK(vossic_boundary_faces_masks(faces, NULL, &count) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "data is null");
  CHECK(vossic_boundary_faces_masks(NULL, NULL, NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "faces is null");
  vossic_boundary_faces_destroy(faces);
  vossic_boundary_faces_destroy(NULL);

  /* The shared face is face 0 of both tetrahedra, so bit 0 is cleared in each mask: 15 - 1 = 14. */
  VossicTetrahedralMeshView two = tet_view(2);
  CHECK(vossic_boundary_faces(&two, &faces) == VOSSIC_STATUS_OK);
  CHECK(vossic_boundary_faces_masks(faces, &masks, &count) == VOSSIC_STATUS_OK);
  /* Face 0 of the first (opposite node 0) and face 0 of the second are shared. */
  CHECK(count == 2 && masks[0] == 14 && masks[1] == 14);
  vossic_boundary_faces_destroy(faces);

  /* Check order: mesh, its arrays, then the out-slot; errors leave the slot alone. */
  VossicBoundaryFaces* untouched = (VossicBoundaryFaces*)(uintptr_t)0x1000;
  CHECK(vossic_boundary_faces(NULL, &untouched) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "mesh is null");
  VossicTetrahedralMeshView empty = tet_view(0);
  /* The mesh is empty as well, yet the null slot is reported, so emptiness is judged after the
     pointer checks. */
  CHECK(vossic_boundary_faces(&empty, NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "faces is null");
  CHECK(vossic_boundary_faces(&empty, &untouched) == VOSSIC_STATUS_EMPTY_MESH);
  /* The address 0x1000 is only a marker to compare with and must never be read or destroyed. */
  CHECK(untouched == (VossicBoundaryFaces*)(uintptr_t)0x1000);
}

static void test_face_corners(void) {
  /* Row f lists the three corners other than f, because face f lies opposite node f. The order
     within a row matters too, as the corners are compared one by one. */
  static const uint32_t expected[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
  uint32_t corners[3] = {9, 9, 9};
  for (uint32_t f = 0; f < 4; ++f) {
    CHECK(vossic_face_corners(f, corners) == VOSSIC_STATUS_OK);
    CHECK(corners[0] == expected[f][0] && corners[1] == expected[f][1] && corners[2] == expected[f][2]);
  }
  CHECK(vossic_face_corners(4, corners) == VOSSIC_STATUS_INDEX_OUT_OF_RANGE);
  CHECK_STR(vossic_last_error_message(), "face 4 is not 0 to 3");
  /* Face 7 is out of range as well, so the null pointer must be found before the range is checked. */
  CHECK(vossic_face_corners(7, NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "corners is null");
  uint32_t storage[4];
  /* Two bytes in is off the 4-byte alignment. Three corners from there end at byte 14, within the
     16 of the array. */
  CHECK(vossic_face_corners(0, (uint32_t*)((char*)storage + 2)) == VOSSIC_STATUS_INVALID_ARGUMENT);
  CHECK_STR(vossic_last_error_message(), "corners is misaligned");
}

/* A cube of half-width 1 around the origin with outward quads. */
static const VossicVector3 cube_positions[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
static const uint32_t cube_sizes[6] = {4, 4, 4, 4, 4, 4};
/* Read in runs given by cube_sizes: six runs of 4 make the 24 entries. The first run, 0 3 2 1, is
   the bottom face, ordered so that its normal points to -z. */
static const uint32_t cube_vertices[24] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4,
                                           2, 3, 7, 6, 1, 2, 6, 5, 0, 4, 7, 3};

/* Builds a region whose mesh is the static cube and whose transform only scales it. k % 4 == 0
   picks entries 0, 4 and 8, the diagonal of the 3 by 3 matrix, so the cube's half-width becomes
   scale. */
static VossicMaterialRegion cube_region(double scale) {
  VossicMaterialRegion region;
  region.mesh.positions = cube_positions;
  region.mesh.position_count = 8;
  region.mesh.polygon_sizes = cube_sizes;
  region.mesh.polygon_size_count = 6;
  region.mesh.polygon_vertices = cube_vertices;
  region.mesh.polygon_vertex_count = 24;
  for (int k = 0; k < 9; ++k) region.transform.linear[k] = (k % 4 == 0) ? scale : 0.0;
  for (int k = 0; k < 3; ++k) region.transform.translation[k] = 0.0;
  return region;
}

static void test_material_regions(void) {
  /* Centroids: tetrahedron 0 near the origin, tetrahedron 1 at (0.5, 0.5, 0.5). */
  VossicTetrahedralMeshView mesh = tet_view(2);
  /* The half-widths are 4 and 0.4. The centroid of tetrahedron 0 is (0.25, 0.25, 0.25), inside
     both cubes; that of tetrahedron 1 is inside the large one only. */
  VossicMaterialRegion regions[2] = {cube_region(4.0), cube_region(0.4)};
  VossicMaterialRegionIndices* indices = NULL;
  CHECK(vossic_material_region_indices(&mesh, regions, 2, &indices) == VOSSIC_STATUS_OK);
  const uint32_t* values = NULL;
  size_t count = 0;
  CHECK(vossic_material_region_indices_values(indices, &values, &count) == VOSSIC_STATUS_OK);
  /* Values are region indices plus one, which leaves 0 for no region. Tetrahedron 0 lies in both
     cubes and gets 2, the later region; tetrahedron 1 gets 1. */
  CHECK(count == 2 && values[0] == 2 && values[1] == 1);
  vossic_material_region_indices_destroy(indices);

  /* No regions, with a null pointer: every tetrahedron gets 0. */
  CHECK(vossic_material_region_indices(&mesh, NULL, 0, &indices) == VOSSIC_STATUS_OK);
  CHECK(vossic_material_region_indices_values(indices, &values, &count) == VOSSIC_STATUS_OK);
  CHECK(count == 2 && values[0] == 0 && values[1] == 0);
  vossic_material_region_indices_destroy(indices);

  /* A polygon of two corners: status 15, details (region, polygon). */
  static const uint32_t bad_sizes[7] = {4, 4, 2, 4, 4, 4, 2};
  /* The sizes still add up to 24, matching the vertex count, so only the two-corner polygons are
     at fault. Polygons 2 and 6 both have two corners, and the first is the one reported. */
  regions[1].mesh.polygon_sizes = bad_sizes;
  regions[1].mesh.polygon_size_count = 7;
  CHECK(vossic_material_region_indices(&mesh, regions, 2, &indices) == VOSSIC_STATUS_DEGENERATE_REGION);
  CHECK_STR(vossic_last_error_message(), "polygon 2 of material region 1 is degenerate");
  VossicErrorDetails details;
  CHECK(vossic_last_error_details(&details) == VOSSIC_STATUS_OK);
  CHECK(details.first_detail == 1 && details.second_detail == 2);

  /* A region's null positions are found after the out-slot was accepted. */
  regions[1] = cube_region(0.4);
  regions[1].mesh.positions = NULL;
  CHECK(vossic_material_region_indices(&mesh, regions, 2, NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "indices is null");
  CHECK(vossic_material_region_indices(&mesh, regions, 2, &indices) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "positions is null");
  /* A null region pointer is an error once the count is 1, unlike the call with count 0 above. */
  CHECK(vossic_material_region_indices(&mesh, NULL, 1, &indices) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "regions is null");
}

int main(void) {
  test_boundary_faces();
  test_face_corners();
  test_material_regions();
  CHECK_DONE();
}
