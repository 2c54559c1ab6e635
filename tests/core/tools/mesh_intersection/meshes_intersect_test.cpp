#include "core/tools/mesh_intersection/meshes_intersect.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/tools/mesh_intersection/tetrahedrons.hpp"
#include "core/tools/mesh_intersection/volume_overlap.hpp"

namespace vossic::tools::mesh_intersection {
namespace {

// A valid unit corner tetrahedron.
const Tetrahedron unit{{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 1, 0}}};

Tetrahedron moved(Tetrahedron t, const Vector3& by) {
  for (Vector3& corner : t.corners) corner += by;
  return t;
}

Tetrahedron scaled_about(Tetrahedron t, const Vector3& centre, double s) {
  for (Vector3& corner : t.corners) corner = centre + (corner - centre) * s;
  return t;
}

// The unit tetrahedron turned half a turn about its z edge and moved by
// (w, w, 0): the overlap is a slab along that edge, w by w across, bounded
// below by the plane z = 0 of both, and 6w²(1 - 4w/3) of the unit volume.
Tetrahedron edge_slab(double w) {
  return {{Vector3{w, w, 0}, Vector3{w - 1, w, 0}, Vector3{w, w - 1, 0}, Vector3{w, w, 1}}};
}

TEST(VolumeOverlap, Answers) {
  const struct {
    std::string name;
    Tetrahedron first;
    Tetrahedron second;
    bool overlap;
  } cases[] = {
      {"the same corners in another order", unit, {{unit[2], unit[0], unit[3], unit[1]}}, true},
      {"a tetrahedron a ten-thousandth the size, inside",
       scaled_about(unit, {0.25, 0.25, 0.25}, 1e-4), unit, true},
      {"touching along an edge", unit, {{Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{1, -1, 1}, Vector3{2, 0, 2}}},
       false},
      {"touching a face with a corner", unit, {{Vector3{0.2, 0.2, 0.6}, Vector3{1, 1, 1}, Vector3{2, 1, 1},
                                                Vector3{1, 2, 1}}},
       false},
      {"a flat tetrahedron through the middle", unit,
       {{Vector3{-1, 0.1, -1}, Vector3{2, 0.1, -1}, Vector3{-1, 0.1, 2}, Vector3{0.5, 0.1, 0.5}}}, false},
      {"half overlapping along x", unit, moved(unit, {0.5, 0, 0}), true},
      // A face shared from the same side bounds the overlap once: counted
      // twice, it added a third to the slab in one argument order.
      {"an edge slab 3.9e-6 wide (9.1e-11 of the volume)", unit, edge_slab(3.9e-6), false},
      {"an edge slab 4.2e-6 wide (1.06e-10 of the volume)", unit, edge_slab(4.2e-6), true},
      // Its volume, a cube of 1e-108 at the huge one's scale, underflowed.
      {"a unit tetrahedron inside one 1e108 across", unit,
       {{Vector3{-1e108, -1e108, -1e108}, Vector3{3e108, -1e108, -1e108}, Vector3{-1e108, -1e108, 3e108},
         Vector3{-1e108, 3e108, -1e108}}},
       true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tetrahedrons_overlap_in_volume(c.first, c.second), c.overlap) << c.name;
    EXPECT_EQ(tetrahedrons_overlap_in_volume(c.second, c.first), c.overlap) << c.name << ", swapped";
  }
}

// The same shapes measured in units 1e±150 apart: their volumes (cubes of
// coordinates) leave the double range, the answers must not, in either order.
TEST(VolumeOverlap, AnswersDoNotDependOnTheUnitOfLength) {
  const Tetrahedron touching{{Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{1, -1, 1}, Vector3{2, 0, 2}}};
  const struct {
    std::string name;
    Tetrahedron first;
    Tetrahedron second;
    bool overlap;
  } cases[] = {
      {"half overlapping along x", unit, moved(unit, {0.5, 0, 0}), true},
      {"a small one inside", scaled_about(unit, {0.25, 0.25, 0.25}, 1e-2), unit, true},
      {"touching along an edge", unit, touching, false},
      {"apart", unit, moved(unit, {1.5, 0, 0}), false},
  };
  for (const auto& c : cases) {
    for (const double s : {1e150, 1e-150, 1e300}) {
      const Tetrahedron first = scaled_about(c.first, {0, 0, 0}, s);
      const Tetrahedron second = scaled_about(c.second, {0, 0, 0}, s);
      EXPECT_EQ(tetrahedrons_overlap_in_volume(first, second), c.overlap) << c.name << " at " << s;
      EXPECT_EQ(tetrahedrons_overlap_in_volume(second, first), c.overlap) << c.name << " at " << s << ", swapped";
    }
  }
}

TetrahedralMesh mesh_of(const Tetrahedron& t) {
  return {{t[0], t[1], t[2], t[3]}, {{0, 1, 2, 3}}};
}

TEST(MeshesIntersect, ChecksTheFirstMeshCompletelyFirst) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const TetrahedralMesh good = mesh_of(unit);
  TetrahedralMesh empty = good;
  empty.tetrahedrons.clear();
  TetrahedralMesh bad_index = good;
  bad_index.tetrahedrons[0][3] = 4;
  TetrahedralMesh unused_infinity = good;
  unused_infinity.positions.push_back({0, inf, 0});
  // A bad index wins over a non-finite position within one mesh.
  TetrahedralMesh both = unused_infinity;
  both.tetrahedrons[0][0] = 9;

  EXPECT_EQ(meshes_intersect(empty, bad_index).error(), ErrorKind::EmptyMesh);
  EXPECT_EQ(meshes_intersect(unused_infinity, empty).error(), ErrorKind::NonFiniteValue);
  EXPECT_EQ(meshes_intersect(good, unused_infinity).error(), ErrorKind::NonFiniteValue);
  EXPECT_EQ(meshes_intersect(both, good).error(), ErrorKind::IndexOutOfRange);
  EXPECT_EQ(meshes_intersect(good, empty).error(), ErrorKind::EmptyMesh);
}

TEST(MeshesIntersect, AnyOverlappingPairAnswers) {
  TetrahedralMesh far_and_near = mesh_of(moved(unit, {10, 0, 0}));
  far_and_near.positions.insert(far_and_near.positions.end(), {unit[0], unit[1], unit[2], unit[3]});
  far_and_near.tetrahedrons.push_back({5, 4, 6, 7});  // inverted, overlapping
  EXPECT_TRUE(meshes_intersect(mesh_of(unit), far_and_near).value());
  far_and_near.tetrahedrons.pop_back();
  EXPECT_FALSE(meshes_intersect(mesh_of(unit), far_and_near).value());
}

TEST(Tetrahedrons, CornersInNodeOrderAndTheirBoxes) {
  const TetrahedralMesh mesh{{{0, 0, 0}, {1, 2, 3}, {-1, 0, 5}, {4, -2, 0}}, {{3, 1, 0, 2}}};
  const auto tetrahedra = tetrahedrons(mesh);
  ASSERT_EQ(tetrahedra.size(), 1u);
  EXPECT_EQ(tetrahedra[0][0], (Vector3{4, -2, 0}));
  EXPECT_EQ(tetrahedra[0][3], (Vector3{-1, 0, 5}));
  const auto boxes = axis_aligned_bounding_boxes(tetrahedra);
  EXPECT_EQ(boxes[0].minimum, (Vector3{-1, -2, 0}));
  EXPECT_EQ(boxes[0].maximum, (Vector3{4, 2, 5}));
}

}  // namespace
}  // namespace vossic::tools::mesh_intersection
