/* The layout of the public records as a C compiler sees them. */
#include <stdalign.h>
#include <stddef.h>

#include "check.h"
#include "vossic.h"

/* Pins the byte layout of the public records with compile-time assertions, so a changed field
   order, size or padding stops the build instead of failing a run. The numbers describe a target
   with 8-byte pointers and sizes. What is left for run time is one comparison between two views in
   main. */
_Static_assert(sizeof(VossicErrorDetails) == 12 && alignof(VossicErrorDetails) == 4, "details");
_Static_assert(offsetof(VossicErrorDetails, second_detail) == 4, "details");
_Static_assert(offsetof(VossicErrorDetails, status) == 8, "details");

_Static_assert(sizeof(VossicVector2) == 16 && alignof(VossicVector2) == 8, "vector2");
_Static_assert(sizeof(VossicVector3) == 24 && alignof(VossicVector3) == 8, "vector3");
_Static_assert(offsetof(VossicVector3, z) == 16, "vector3");
/* The translation starts at 72, after nine 8-byte values, and the remaining 24 bytes are the size
   of one VossicVector3: 72 + 24 = 96. */
_Static_assert(sizeof(VossicAffineTransform) == 96, "transform");
_Static_assert(offsetof(VossicAffineTransform, translation) == 72, "transform");

_Static_assert(sizeof(VossicPolygonMeshView) == 48, "polygon view");
_Static_assert(offsetof(VossicPolygonMeshView, polygon_sizes) == 16, "polygon view");
_Static_assert(offsetof(VossicPolygonMeshView, polygon_vertex_count) == 40, "polygon view");
_Static_assert(sizeof(VossicTriangleMeshView) == 32, "triangle view");
_Static_assert(offsetof(VossicTriangleMeshView, triangles) == 16, "triangle view");
_Static_assert(sizeof(VossicTetrahedralMeshView) == 32, "tetrahedral view");
_Static_assert(offsetof(VossicTetrahedralMeshView, tetrahedron_count) == 24, "tetrahedral view");
/* The normals start at 48, exactly the size of a polygon view, so the surface view's own fields
   follow its polygon part. */
_Static_assert(sizeof(VossicSurfaceMeshView) == 96, "surface view");
_Static_assert(offsetof(VossicSurfaceMeshView, normals) == 48, "surface view");
_Static_assert(offsetof(VossicSurfaceMeshView, uvs) == 64, "surface view");
_Static_assert(offsetof(VossicSurfaceMeshView, uv_set_count) == 72, "surface view");
_Static_assert(offsetof(VossicSurfaceMeshView, colour_count) == 88, "surface view");
_Static_assert(sizeof(VossicFaceHole) == 12 && alignof(VossicFaceHole) == 4, "face hole");
/* The last field ends the record without tail padding: 8 + 4 = 12. */
_Static_assert(offsetof(VossicFaceHole, corner_count) == 8, "face hole");

int main(void) {
  /* The polygon part of a surface view has the polygon view's layout. */
  CHECK(offsetof(VossicSurfaceMeshView, polygon_vertex_count) ==
        offsetof(VossicPolygonMeshView, polygon_vertex_count));
  CHECK_DONE();
}
