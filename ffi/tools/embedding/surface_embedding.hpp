#pragma once

#include "core/tools/embedding/surface_embedding.hpp"
#include "ffi/mesh/surface_mesh_buffers.hpp"
#include "vossic.h"

// An embedding made by vossic_embed_surface, with the C-layout copies its
// view needs (positions, normals, flattened UV sets); every other array is
// lent from the embedding itself. Never changes after it is made.
struct VossicSurfaceEmbedding {
  explicit VossicSurfaceEmbedding(vossic::tools::embedding::SurfaceEmbedding embedding);

  vossic::tools::embedding::SurfaceEmbedding embedding;
  vossic::ffi::mesh::SurfaceMeshBuffers buffers;

  VossicSurfaceEmbeddingView view() const;
};
