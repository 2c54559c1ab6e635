#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/error/error.hpp"
#include "core/math/affine_transform.hpp"
#include "core/math/vector3.hpp"
#include "core/mesh/tetrahedral_mesh.hpp"

namespace vossic::scene::materials {

// A closed polygon surface placed in the mesh's coordinates by a transform;
// it stands for the convex body bounded by the planes of its polygons.
// positions: region points (before the transform).
// polygon_sizes / polygon_vertices: as in PolygonMesh.
struct MaterialRegion {
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> polygon_sizes;
  std::vector<std::uint32_t> polygon_vertices;
  AffineTransform transform;
};

// One plane per polygon (unit normal n and offset d: a point c is inside the
// plane when n·c + d ≤ 0) and the region's signed volume.
struct RegionPlane {
  Vector3 normal;
  double offset = 0.0;
};

class RegionTest {
 public:
  // Checks region `region_index` and builds its planes. Errors, in order:
  // LengthMismatch, IndexOutOfRange, NonFiniteValue, DegenerateRegion.
  static Result<RegionTest> create(std::uint32_t region_index, const MaterialRegion& region);

  // Inside every plane; a NaN plane value counts as inside.
  bool contains(const Vector3& point) const;

  const std::vector<RegionPlane>& planes() const { return planes_; }
  // Positive for a closed surface whose polygons turn counter-clockwise seen
  // from outside; 0 without triangles.
  double volume() const { return volume_; }

 private:
  std::vector<RegionPlane> planes_;
  double volume_ = 0.0;
};

// For every tetrahedron, 0 when no region holds its centroid, or k + 1 for
// the smallest-volume region k that does. Errors, in order: EmptyMesh,
// IndexOutOfRange, NonFiniteValue, then the first region's error.
Result<std::vector<std::uint32_t>> material_region_indices(const TetrahedralMesh& mesh,
                                                           std::span<const MaterialRegion> regions);

}  // namespace vossic::scene::materials
