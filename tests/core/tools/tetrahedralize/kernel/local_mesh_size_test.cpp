#include "core/tools/tetrahedralize/kernel/local_mesh_size/local_mesh_size.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::tetrahedralize::local_mesh_size {
namespace {

LocalMeshSize unit_root() { return LocalMeshSize::create({0, 0, 0}, {1, 1, 1}, 0.3); }

Vector3 lower_corner(const GradingBox& box) {
  const double h = box.half_side;
  return box.centre_position() - Vector3{h, h, h};
}

TEST(LocalMeshSize, RootIsAnchoredBelowTheBox) {
  const LocalMeshSize sizes = unit_root();
  ASSERT_EQ(sizes.boxes.size(), 1u);
  const GradingBox& root = sizes.boxes[0];
  const Vector3 lower = lower_corner(root);
  EXPECT_NEAR(lower.x, -0.0879, 1e-7);
  EXPECT_NEAR(lower.y, -0.1758, 1e-7);
  EXPECT_NEAR(lower.z, -0.26370000000000005, 1e-7);
  EXPECT_EQ(root.half_side, static_cast<float>(1.3637000000000001 / 2));
  EXPECT_EQ(root.size, root.side());
  EXPECT_EQ(sizes.grading, 0.3);
}

// Every child is one eighth of its parent on the side of its slot.
void expect_octree_shape(const LocalMeshSize& sizes) {
  for (std::size_t parent = 0; parent < sizes.boxes.size(); ++parent) {
    const GradingBox& p = sizes.boxes[parent];
    for (int slot = 0; slot < 8; ++slot) {
      if (p.children[slot] == 0) continue;
      ASSERT_GT(p.children[slot], parent);
      const GradingBox& c = sizes.boxes[p.children[slot]];
      EXPECT_EQ(c.half_side, p.half_side / 2);
      for (int axis = 0; axis < 3; ++axis) {
        const double offset = static_cast<double>(c.centre[axis]) - static_cast<double>(p.centre[axis]);
        EXPECT_NEAR(offset, ((slot >> axis & 1) != 0 ? 0.5 : -0.5) * p.half_side, 1e-6);
      }
    }
  }
}

TEST(LocalMeshSize, SettingASizeRefinesAChainAndSpreads) {
  LocalMeshSize sizes = unit_root();
  const Vector3 q{0.4, 0.45, 0.5};
  sizes.set_mesh_size(q, 0.05);
  expect_octree_shape(sizes);
  // The leaf at q is the first box in the chain whose side is at most 0.05.
  const GradingBox& leaf = sizes.boxes[sizes.leaf(q)];
  EXPECT_EQ(leaf.size, 0.05);
  EXPECT_LE(leaf.side(), 0.05);
  EXPECT_GT(leaf.side() * 2, 0.05);
  // Each neighbour one side away wants at most 1.2 times the spread size.
  const double a = leaf.side();
  const double spread = 0.05 + 0.3 * a;
  for (const Vector3& step : {Vector3{a, 0, 0}, Vector3{0, a, 0}, Vector3{0, 0, a}}) {
    EXPECT_LE(sizes.mesh_size(q + step), 1.2 * spread);
    EXPECT_LE(sizes.mesh_size(q - step), 1.2 * spread);
  }
  // Far away the grading leaves the root's size in the boxes not refined.
  EXPECT_GT(sizes.mesh_size({1.3, 1.1, 1.0}), 0.3);
  EXPECT_NEAR(sizes.minimum_mesh_size(q, q), leaf.side(), 1e-12);
}

// A search may start at any box: it climbs to a box the point's descent
// passes through and ends in the leaf the root's descent reaches, also for
// points on the centre planes (equal counts as below) and beyond the root.
TEST(LocalMeshSize, ASearchFromAnyBoxEndsInTheRootsLeaf) {
  LocalMeshSize sizes = unit_root();
  sizes.set_mesh_size({0.4, 0.45, 0.5}, 0.05);
  std::vector<Vector3> points{{50, -50, 0.5}, {0.4, 0.45, 0.5}};
  for (const GradingBox& box : sizes.boxes) {
    points.push_back(box.centre_position());
    points.push_back(lower_corner(box));
  }
  ASSERT_GT(sizes.boxes.size(), 50u);
  for (std::uint32_t start = 0; start < sizes.boxes.size(); start += 7) {
    for (const Vector3& p : points) ASSERT_EQ(sizes.leaf_from(start, p), sizes.leaf(p));
  }
}

TEST(LocalMeshSize, PointsOutsideAndMarginalSizesChangeNothing) {
  LocalMeshSize sizes = unit_root();
  sizes.set_mesh_size({3, 0.5, 0.5}, 0.01);
  EXPECT_EQ(sizes.boxes.size(), 1u);
  sizes.set_mesh_size({0.5, 0.5, 0.5}, sizes.boxes[0].size / 1.2);
  EXPECT_EQ(sizes.boxes.size(), 1u);
  EXPECT_EQ(sizes.boxes[0].size, sizes.boxes[0].side());
  sizes.set_mesh_size({0.5, 0.5, 0.5}, sizes.boxes[0].size / 1.25);
  EXPECT_GT(sizes.boxes.size(), 1u);
}

// The boxes and sizes, the classification marks left out.
void expect_same_boxes(const LocalMeshSize& a, const LocalMeshSize& b) {
  ASSERT_EQ(a.boxes.size(), b.boxes.size());
  for (std::size_t k = 0; k < a.boxes.size(); ++k) {
    EXPECT_EQ(a.boxes[k].children, b.boxes[k].children) << k;
    EXPECT_EQ(a.boxes[k].centre, b.boxes[k].centre) << k;
    EXPECT_EQ(a.boxes[k].half_side, b.boxes[k].half_side) << k;
    EXPECT_EQ(a.boxes[k].size, b.boxes[k].size) << k;
  }
}

// A try that refines the tree is undone by restoring the mark, as often as
// asked; one that refines nothing leaves it as it was, and without a mark a
// restore changes nothing.
TEST(LocalMeshSize, RestoringAMarkGivesBackTheBoxesAndSizes) {
  LocalMeshSize sizes = unit_root();
  sizes.set_mesh_size({0.4, 0.45, 0.5}, 0.1);
  const LocalMeshSize marked = sizes;
  sizes.mark();
  sizes.set_mesh_size({3, 0.5, 0.5}, 0.01);  // outside: no change
  sizes.restore_mark();
  expect_same_boxes(sizes, marked);
  for (int round = 0; round < 2; ++round) {
    sizes.set_mesh_size({0.7, 0.2, 0.6}, 0.02);
    sizes.set_mesh_size({0.4, 0.45, 0.5}, 0.01);
    ASSERT_GT(sizes.boxes.size(), marked.boxes.size());
    sizes.restore_mark();
    expect_same_boxes(sizes, marked);
    EXPECT_EQ(sizes.mesh_size({0.7, 0.2, 0.6}), marked.mesh_size({0.7, 0.2, 0.6}));
    EXPECT_EQ(sizes.leaf_from(static_cast<std::uint32_t>(sizes.boxes.size() - 1), {0.7, 0.2, 0.6}),
              marked.leaf({0.7, 0.2, 0.6}));
  }
  sizes.drop_mark();
  sizes.set_mesh_size({0.7, 0.2, 0.6}, 0.02);
  const std::size_t refined = sizes.boxes.size();
  sizes.restore_mark();
  EXPECT_EQ(sizes.boxes.size(), refined);
}

TEST(LocalMeshSize, ARootBeyondSinglePrecisionIsNotFinite) {
  struct Case {
    const char* name;
    Vector3 lower;
    Vector3 upper;
    bool finite;
  } cases[] = {
      {"the unit box", {0, 0, 0}, {1, 1, 1}, true},
      {"a box of 1e37 around the origin", {-5e36, -5e36, -5e36}, {5e36, 5e36, 5e36}, true},
      {"a side over the float range", {0, 0, 0}, {1, 1e39, 1}, false},
      {"a small box far beyond it", {1e300, 0, 0}, {1e300 + 1e285, 1, 1}, false},
      {"an octahedron with a corner at y = -6e303", {-0.72, -6e303, -0.72}, {0.72, 0.72, 0.72}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalMeshSize::create(c.lower, c.upper, 0.3).has_finite_root(), c.finite) << c.name;
  }
}

TEST(LocalMeshSize, QueriesBeyondTheRoot) {
  LocalMeshSize sizes = unit_root();
  sizes.set_mesh_size({0.9, 0.9, 0.9}, 0.1);
  // A point beyond the root ends in a leaf on the border: no fault.
  EXPECT_EQ(sizes.mesh_size({50, 50, 50}), sizes.boxes[sizes.leaf({50, 50, 50})].size);
  EXPECT_EQ(sizes.minimum_mesh_size({5, 5, 5}, {6, 6, 6}), 1e8);
  // The two corners may come in any order.
  EXPECT_EQ(sizes.minimum_mesh_size({0.95, 0.95, 0.95}, {0.85, 0.85, 0.85}),
            sizes.minimum_mesh_size({0.85, 0.85, 0.85}, {0.95, 0.95, 0.95}));
  EXPECT_LE(sizes.minimum_mesh_size({0.85, 0.85, 0.85}, {0.95, 0.95, 0.95}), 0.1);
}

TEST(LocalMeshSize, BrokenCallsAreInternalFaults) {
  LocalMeshSize sizes = unit_root();
  EXPECT_THROW(sizes.set_mesh_size({0.5, 0.5, 0.5}, -1.0), error::InternalFault);
  EXPECT_THROW(sizes.minimum_side_in(1, {0, 0, 0}, {1, 1, 1}), error::InternalFault);
  const LocalMeshSize empty;
  EXPECT_THROW(empty.mesh_size({0, 0, 0}), error::InternalFault);
}

// The unit cube as six square faces; a segment crosses a face when its ends
// lie on either side of the face's plane and it passes within the square.
class CubeFront : public BoundaryFront {
 public:
  bool same_side(const Vector3& a, const Vector3& b,
                 std::optional<std::span<const std::uint32_t>> candidates) const override {
    int crossings = 0;
    for (std::uint32_t face = 1; face <= 6; ++face) {
      if (candidates && std::find(candidates->begin(), candidates->end(), face) == candidates->end()) continue;
      const int axis = static_cast<int>((face - 1) / 2);
      const double plane = (face - 1) % 2;
      const double da = a[axis] - plane;
      const double db = b[axis] - plane;
      if (!((da < 0 && db > 0) || (da > 0 && db < 0))) continue;
      const Vector3 x = a + (b - a) * (da / (da - db));
      bool within = true;
      for (int other = 0; other < 3; ++other) {
        if (other != axis) within = within && x[other] >= 0 && x[other] <= 1;
      }
      if (within) ++crossings;
    }
    return crossings % 2 == 0;
  }
  std::uint32_t face_count() const override { return 6; }
  std::pair<Vector3, Vector3> face_axis_aligned_bounding_box(std::uint32_t face) const override {
    const int axis = static_cast<int>((face - 1) / 2);
    Vector3 lower{0, 0, 0};
    Vector3 upper{1, 1, 1};
    lower[axis] = upper[axis] = (face - 1) % 2;
    return {lower, upper};
  }
};

bool strictly_inside_cube(const Vector3& p) {
  return p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1 && p.z > 0 && p.z < 1;
}

TEST(LocalMeshSize, InnerBoxesAgainstACubeFront) {
  LocalMeshSize sizes = unit_root();
  for (const Vector3& p : {Vector3{0.5, 0.5, 0.5}, Vector3{0.02, 0.3, 0.7}, Vector3{1.1, 1.1, 0.3}}) {
    sizes.set_mesh_size(p, 0.08);
  }
  const CubeFront front;
  for (std::uint32_t face = 1; face <= front.face_count(); ++face) {
    const auto [lower, upper] = front.face_axis_aligned_bounding_box(face);
    sizes.cut_boundary(lower - Vector3{0.01, 0.01, 0.01}, upper + Vector3{0.01, 0.01, 0.01});
  }
  sizes.find_inner_boxes(front);

  std::vector<Vector3> expected_inner;
  std::vector<Vector3> expected_outer;
  for (const GradingBox& box : sizes.boxes) {
    const Vector3 centre = box.centre_position();
    if (box.cut) {
      EXPECT_FALSE(box.inner);
      continue;
    }
    EXPECT_EQ(box.inner, strictly_inside_cube(centre));
    EXPECT_EQ(box.centre_inside, strictly_inside_cube(centre));
    (box.inner ? expected_inner : expected_outer).push_back(centre);
  }
  EXPECT_FALSE(expected_inner.empty());
  EXPECT_FALSE(expected_outer.empty());
  EXPECT_EQ(sizes.inner_points(), expected_inner);
  EXPECT_EQ(sizes.outer_points(), expected_outer);
  EXPECT_TRUE(sizes.boxes[0].cut);
  EXPECT_TRUE(sizes.boxes[0].centre_inside);
}

// Marks the boxes against the cube front, from box `first` on.
void mark_against_cube(LocalMeshSize& sizes, const CubeFront& front, std::uint32_t first) {
  std::vector<std::pair<Vector3, Vector3>> regions;
  for (std::uint32_t face = 1; face <= front.face_count(); ++face) {
    const auto [lower, upper] = front.face_axis_aligned_bounding_box(face);
    regions.emplace_back(lower - Vector3{0.01, 0.01, 0.01}, upper + Vector3{0.01, 0.01, 0.01});
  }
  sizes.cut_boundaries(regions, first);
  sizes.find_inner_boxes(front, first);
}

// Boxes added after a classification take their marks from the boxes above
// them, so marking the new ones alone ends where marking all of them does.
TEST(LocalMeshSize, MarkingOnlyTheAddedBoxesMatchesMarkingAll) {
  const CubeFront front;
  LocalMeshSize sizes = unit_root();
  sizes.set_mesh_size({0.5, 0.5, 0.5}, 0.2);
  mark_against_cube(sizes, front, 0);
  const auto first = static_cast<std::uint32_t>(sizes.boxes.size());
  for (const Vector3& p : {Vector3{0.02, 0.3, 0.7}, Vector3{0.6, 0.4, 0.5}, Vector3{1.1, 1.1, 0.3}}) {
    sizes.set_mesh_size(p, 0.05);
  }
  ASSERT_GT(sizes.boxes.size(), first);
  LocalMeshSize all = sizes;
  for (GradingBox& box : all.boxes) box.cut = box.inner = box.centre_inside = false;
  mark_against_cube(all, front, 0);
  mark_against_cube(sizes, front, first);
  bool some_new_inner = false;
  for (std::size_t box = 0; box < all.boxes.size(); ++box) {
    EXPECT_EQ(sizes.boxes[box].cut, all.boxes[box].cut) << box;
    EXPECT_EQ(sizes.boxes[box].inner, all.boxes[box].inner) << box;
    EXPECT_EQ(sizes.boxes[box].centre_inside, all.boxes[box].centre_inside) << box;
    some_new_inner = some_new_inner || (box >= first && all.boxes[box].inner);
  }
  EXPECT_TRUE(some_new_inner);
}

}  // namespace
}  // namespace vossic::tools::tetrahedralize::local_mesh_size
