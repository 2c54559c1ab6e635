#pragma once

#include <cstddef>
#include <vector>

#include "core/mesh/face_neighbours.hpp"
#include "core/tools/common/clip_corner.hpp"
#include "core/tools/kernels/surface_clip/clipped_surface.hpp"
#include "core/tools/kernels/surface_clip/tetrahedron_locator.hpp"
#include "core/tools/common/surface_mesh.hpp"

namespace vossic::tools::surface_clip {

// A surface made ready for clipping against a rest mesh; built by the
// embedding from checked inputs and consumed by one clip mode. None of the
// modes fails: every outcome is a surface.
struct Preparation {
  // Locates points in the rest mesh and holds its tetrahedra's corners.
  TetrahedronLocator locator;
  // Per tetrahedron, the neighbour across each face; its length is the
  // tetrahedron count the modes work with.
  std::vector<mesh::face_neighbours::FaceNeighbours> face_neighbours;
  // One list of corners per surface polygon, in polygon order.
  std::vector<std::vector<ClipCorner>> input_polygons;
  // The surface's number of UV channels; inner faces get as many.
  std::size_t uv_channel_count = 0;
  // Scale of the projected face coordinates in the UVs of inner faces.
  double inner_face_uv_scale = 1.0;

  // Clip mode 0: the surface unchanged, every corner tagged with the
  // tetrahedron that holds its vertex; source ids 0 .. P - 1. `surface` is
  // the validated surface the preparation was made from.
  ClippedSurface assign_vertices(const SurfaceMesh& surface) &&;

  // Clip mode 1: every polygon cut into pieces inside one tetrahedron each,
  // the cuts closed by inner faces on shared tetrahedron faces where they lie
  // inside the surface. Parts of a polygon outside the mesh by more than the
  // snap distance are dropped; a piece that no tetrahedron takes is kept
  // whole in the tetrahedron located for its corner mean.
  ClippedSurface clip_with_inner_faces() &&;

  // Clip mode 2: every polygon whole, tagged with the tetrahedron of its
  // corner mean, followed by one inner triangle per side of every shared
  // tetrahedron face.
  ClippedSurface tetrahedral_mesh_boundary() &&;
};

}  // namespace vossic::tools::surface_clip
