/*
 * Tests two tetrahedral meshes for shared volume by expanding each into separate tetrahedra,
 * pairing those whose boxes meet and running the costlier volume test on the pairs until one
 * succeeds.
 */
#include "core/tools/mesh_intersection/meshes_intersect.hpp"

#include "core/collision/sweep_and_prune.hpp"
#include "core/tools/mesh_intersection/tetrahedrons.hpp"
#include "core/tools/mesh_intersection/volume_overlap.hpp"

namespace vossic::tools::mesh_intersection {

Result<bool> meshes_intersect(const TetrahedralMesh& first, const TetrahedralMesh& second) {
  if (auto checked = mesh::tetrahedral_mesh::check_structure(first); !checked) return std::unexpected(checked.error());
  // Must follow the structure check, because tetrahedrons reads positions by node index without a
  // range check.
  const std::vector<Tetrahedron> first_tetrahedrons = tetrahedrons(first);
  if (auto checked = mesh::tetrahedral_mesh::check_structure(second); !checked) return std::unexpected(checked.error());
  const std::vector<Tetrahedron> second_tetrahedrons = tetrahedrons(second);

  const auto pairs = collision::sweep_and_prune::overlapping_axis_aligned_bounding_box_pairs(
      axis_aligned_bounding_boxes(first_tetrahedrons), axis_aligned_bounding_boxes(second_tetrahedrons));
  // Meeting boxes only make a pair a candidate, so false is returned once each pair has failed.
  for (const auto& [i, j] : pairs) {
    if (tetrahedrons_overlap_in_volume(first_tetrahedrons[i], second_tetrahedrons[j])) return true;
  }
  return false;
}

}  // namespace vossic::tools::mesh_intersection
