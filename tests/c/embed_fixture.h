/* Inputs of vossic_embed_surface for the embedding tests: a surface view of
 * polygons alone, and embedding parameters of one clip mode. */
#ifndef VOSSIC_TESTS_C_EMBED_FIXTURE_H
#define VOSSIC_TESTS_C_EMBED_FIXTURE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "vossic.h"

/* A surface of the given polygons with no normals, UVs or colours; callers
 * add those they need. */
static inline VossicSurfaceMeshView polygon_surface(const VossicVector3* positions, size_t position_count,
                                                    const uint32_t* sizes, size_t polygon_count,
                                                    const uint32_t* corners, size_t corner_count) {
  VossicSurfaceMeshView view;
  memset(&view, 0, sizeof view);
  view.positions = positions;
  view.position_count = position_count;
  view.polygon_sizes = sizes;
  view.polygon_size_count = polygon_count;
  view.polygon_vertices = corners;
  view.polygon_vertex_count = corner_count;
  return view;
}

/* UV scale 1 and the given splinter cage, which may be NULL. */
static inline VossicEmbedParameters parameters_of(VossicClipMode mode, const VossicPolygonMeshView* cage) {
  VossicEmbedParameters parameters;
  memset(&parameters, 0, sizeof parameters);
  parameters.clip_mode = mode;
  parameters.uv_scale = 1.0;
  parameters.splinter_cage = cage;
  return parameters;
}

#endif
