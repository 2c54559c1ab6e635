/*
 * Copies a finished mesh into flat arrays in stored order, turning its 1-based corner numbers into
 * 0-based indices.
 */
#include "core/tools/tetrahedralize/kernel/volume_mesh.hpp"

namespace vossic::tools::tetrahedralize::volume_meshing {

VolumeMesh volume_mesh(const Mesh& mesh) {
  VolumeMesh result;
  result.points.reserve(mesh.points().size());
  result.tetrahedra.reserve(mesh.volume_elements().size());
  result.triangles.reserve(mesh.surface_elements().size());
  for (const MeshPoint& p : mesh.points()) result.points.push_back(p.position);
  for (const VolumeElement& e : mesh.volume_elements()) {
    // Point n was pushed at position n - 1, so corners 1, 2, 3, 4 become 0, 1, 2, 3 and index
    // result.points directly.
    result.tetrahedra.push_back({e.corners[0] - 1, e.corners[1] - 1, e.corners[2] - 1, e.corners[3] - 1});
  }
  for (const SurfaceElement& s : mesh.surface_elements()) {
    result.triangles.push_back({s.corners[0] - 1, s.corners[1] - 1, s.corners[2] - 1});
  }
  return result;
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing
