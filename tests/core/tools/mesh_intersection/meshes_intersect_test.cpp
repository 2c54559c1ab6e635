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
      // Any overlap counts, however thin; only touching does not.
      {"an edge slab 3.9e-6 wide (9.1e-11 of the volume)", unit, edge_slab(3.9e-6), true},
      {"an edge slab 2^-40 wide", unit, edge_slab(0x1p-40), true},
      {"the slab's tetrahedron moved back onto the edge", unit, edge_slab(0.0), false},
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

// The same shapes measured in units 1e±150 apart, and down among subnormal
// numbers: their volumes (cubes of coordinates) leave the double range, the
// answers must not, in either order.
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
    for (const double s : {1e150, 1e-150, 1e300, 0x1p-1040}) {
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

// Ways of writing the same pair of point sets; none may change the answer.
Tetrahedron turned_over(const Tetrahedron& t) { return {{t[1], t[0], t[2], t[3]}}; }
Tetrahedron corners_rotated(const Tetrahedron& t) { return {{t[1], t[2], t[3], t[0]}}; }
Tetrahedron mirrored(const Tetrahedron& t) {
  Tetrahedron m = t;
  for (Vector3& p : m.corners) p.x = -p.x;
  return m;
}
Tetrahedron axes_cycled(const Tetrahedron& t) {
  Tetrahedron c = t;
  for (Vector3& p : c.corners) p = {p.y, p.z, p.x};
  return c;
}
// Exact for the coordinates below (few significant bits, none tiny).
Tetrahedron shifted(const Tetrahedron& t) { return moved(t, {3, -5, 7}); }

// A mesh of `t` and a far tetrahedron that no box reaches, in either order.
TetrahedralMesh with_decoy(const Tetrahedron& t, bool decoy_first) {
  const Tetrahedron decoy = moved(unit, {100, 0, 0});
  const Tetrahedron& first = decoy_first ? decoy : t;
  const Tetrahedron& second = decoy_first ? t : decoy;
  return {{first[0], first[1], first[2], first[3], second[0], second[1], second[2], second[3]},
          {{0, 1, 2, 3}, {4, 5, 6, 7}}};
}

TEST(MeshesIntersect, AnswersDoNotDependOnNumberingOrPlacement) {
  // Slivers whose rounded overlap volume once decided the answer: the first
  // pair only touches, the second overlaps by 4.6e-9 of the smaller volume.
  const Tetrahedron touching_a{{Vector3{0x1.8p-3, -0x1.603p-1, 0x1p-3}, Vector3{-0x1.ap-1, 0x1p-1, 0x1p-1},
                                Vector3{0x1p-1, 0x1p-1, 0x1p-1}, Vector3{-0x1p-4, -0x1.ap-1, -0x1.ap-1}}};
  const Tetrahedron touching_b{{Vector3{-0x1.01p-2, -0x1.ap-1, -0x1.ap-1}, Vector3{0x1p-1, 0x1p-1, 0x1p-1},
                                Vector3{0x1.ffffffp-2, 0x1p-1, 0x1p-1}, Vector3{0x1p-1, 0x1.ep-2, -0x1p+0}}};
  const Tetrahedron sliver_a{{Vector3{-0x1p+0, 0x1p-1, 0x1.0000006p-1}, Vector3{0x1p-1, -0x1.08p+0, -0x1.08p+0},
                              Vector3{-0x1.08p+0, -0x1.08p+0, -0x1.08p+0}, Vector3{0x1p-4, 0x1p-1, 0x1p-1}}};
  const Tetrahedron sliver_b{{Vector3{0x1.fffff8p-5, 0x1.cp-2, -0x1.4p-2}, Vector3{-0x1p-1, -0x1.cp-2, 0x1p-1},
                              Vector3{-0x1.08p+0, -0x1.ffffffcp-1, -0x1.08p+0},
                              Vector3{-0x1.08p+0, -0x1p+0, -0x1.08p+0}}};
  const struct {
    std::string name;
    Tetrahedron first;
    Tetrahedron second;
    bool overlap;
  } pairs[] = {
      {"slivers touching", touching_a, touching_b, false},
      {"slivers overlapping by 4.6e-9 of the smaller", sliver_a, sliver_b, true},
      {"sharing a face from opposite sides", unit,
       {{Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 1, 0}, Vector3{1, 1, 1}}}, false},
      {"an edge slab 2^-30 wide", unit, edge_slab(0x1p-30), true},
  };
  using Transform = Tetrahedron (*)(const Tetrahedron&);
  struct Named {
    std::string name;
    Transform transform;
  };
  const Transform as_given = [](const Tetrahedron& t) { return t; };
  // Applied to both tetrahedra.
  const Named placements[] = {
      {"in place", as_given}, {"mirrored", mirrored}, {"axes cycled", axes_cycled}, {"shifted", shifted}};
  // Applied to each tetrahedron on its own.
  const Named orders[] = {{"as given", as_given}, {"turned over", turned_over}, {"rotated", corners_rotated}};
  for (const auto& pair : pairs) {
    for (const auto& placement : placements) {
      for (const auto& first_order : orders) {
        for (const auto& second_order : orders) {
          const Tetrahedron a = first_order.transform(placement.transform(pair.first));
          const Tetrahedron b = second_order.transform(placement.transform(pair.second));
          const std::string name =
              pair.name + ", " + placement.name + ", " + first_order.name + " and " + second_order.name;
          for (const bool decoy_first : {false, true}) {
            EXPECT_EQ(meshes_intersect(with_decoy(a, decoy_first), mesh_of(b)).value(), pair.overlap) << name;
            EXPECT_EQ(meshes_intersect(mesh_of(b), with_decoy(a, decoy_first)).value(), pair.overlap)
                << name << ", swapped";
          }
        }
      }
    }
  }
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
